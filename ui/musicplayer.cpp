/*
 * Plays the story's music on a worker thread. The GUI thread reads each MIDI file and posts its
 * latest wish into Wanted under Lock, bumping Serial each time. The worker wakes on Changed,
 * copies that wish and applies it outside the lock, making, replacing or freeing the synthesizer.
 * SynthLock guards the synthesizer and the playing name that Render and Playing read. Destruction
 * sets Quit, waits a bounded time for Finished, then joins.
 */
#include "musicplayer.h"

#include "midifile.h"
#include "showmessage.h"
#include "StoryThread.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

// Quitting waits this long for the worker to free the synthesizer; the program ends within 1 s.
constexpr auto WorkerStopBound = std::chrono::milliseconds(600);

void Note(const std::string &text) {
    std::fprintf(stderr, "lunaletta: music: %s\n", text.c_str());
}

} // namespace

TMusicPlayer::TMusicPlayer(QWidget *parent) : Parent(parent) {}

TMusicPlayer::~TMusicPlayer() {
    Quitting = true;
    if (!Worker.joinable()) return;
    std::unique_lock lock(Lock);
    Wanted.Quit = true;
    Changed.notify_all();
    // The wait is bounded: a worker still busy after WorkerStopBound is reported through
    // TStory::EndUnjoinable.
    if (!Changed.wait_for(lock, WorkerStopBound, [this] { return Finished; }))
        TStory::EndUnjoinable("music");
    lock.unlock();
    Worker.join();
}

QString TMusicPlayer::Missing() const {
    if (!TSynthesizer::Available())
        return QStringLiteral("MIDI シンセサイザ FluidSynth (libfluidsynth3) がありません");
    struct stat status {};
    if (::stat(Setup.SoundFont.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        ::access(Setup.SoundFont.c_str(), R_OK) != 0)
        return QStringLiteral("GM の SoundFont がありません: ") +
               QString::fromStdString(Setup.SoundFont);
    return {};
}

void TMusicPlayer::SetOn(bool on) {
    if (on == IsOn) return;
    IsOn = on;
    Current.clear();
    if (!on) {
        Want(false, {}, {});
        return;
    }
    // The worker starts on the first switch-on only. Switching off leaves it running until the
    // player is destroyed.
    if (!Worker.joinable()) Worker = std::thread(&TMusicPlayer::Work, this);
    Start(Requested);
}

void TMusicPlayer::Request(const std::string &name) {
    Requested = name;
    // While music is off only the name is kept. A name equal to the one already handed to the
    // worker is not read again.
    if (IsOn && name != Current) Start(name);
}

void TMusicPlayer::Stop() {
    Requested.clear();
    Current.clear();
    // Keeps the on state but sets Free with no tune, so the worker frees the synthesizer and, with
    // no name given, makes no new one.
    if (Worker.joinable()) Want(IsOn, {}, {}, true);
}

void TMusicPlayer::Start(const std::string &name) {
    if (name.empty()) {
        Want(true, {}, {});
        return;
    }
    std::string bytes;
    try {
        bytes = ReadMidiFile(name);
    } catch (const TMidiError &error) {
        Current.clear();
        Want(true, {}, {});
        // Refused remembers each name, so a bad file shows one box for as long as this player
        // lives. Later requests for it only silence the music.
        if (Refused.insert(name).second) ShowMessage(CannotOpen(name, MidiRefusal(error)), Parent);
        return;
    }
    Current = name;
    Want(true, name, std::move(bytes));
}

void TMusicPlayer::Want(bool on, const std::string &name, std::string bytes, bool free) {
    std::lock_guard lock(Lock);
    Wanted.On = on;
    // Kept until the worker takes it: a tune asked for right after a stop starts anew.
    Wanted.Free = Wanted.Free || free;
    Wanted.Name = name;
    Wanted.Bytes = std::move(bytes);
    ++Wanted.Serial;
    Changed.notify_all();
}

std::string TMusicPlayer::Playing() const {
    std::lock_guard lock(SynthLock);
    return PlayingName;
}

std::vector<float> TMusicPlayer::Render(int frames) {
    std::lock_guard lock(SynthLock);
    if (!Synth) return std::vector<float>(std::size_t(frames) * 2, 0.0f);
    return Synth->Render(frames);
}

// --- the worker ---

void TMusicPlayer::Work() {
    std::uint64_t done = 0;
    std::unique_lock lock(Lock);
    while (true) {
        Changed.wait(lock, [&] { return Wanted.Quit || Wanted.Serial != done; });
        if (Wanted.Quit) break;
        // Only the latest wish counts: requests made while a tune was changing are passed over.
        const TWanted wanted = Wanted;
        done = wanted.Serial;
        // Cleared under the lock once the wish is copied, so a free asked for after this copy
        // waits for the next pass.
        Wanted.Free = false;
        lock.unlock();
        Apply(wanted);
        lock.lock();
    }
    lock.unlock();
    std::unique_ptr<TSynthesizer> synth;
    {
        std::lock_guard synthLock(SynthLock);
        synth = std::move(Synth);
        PlayingName.clear();
    }
    synth.reset(); // stops the sound and frees the synthesizer
    lock.lock();
    Finished = true;
    Changed.notify_all();
}

void TMusicPlayer::Apply(const TWanted &wanted) {
    if (wanted.Free) {
        std::unique_ptr<TSynthesizer> synth;
        {
            std::lock_guard synthLock(SynthLock);
            synth = std::move(Synth);
            PlayingName.clear();
        }
        synth.reset(); // stops the sound and frees it, outside the lock Render takes
        SynthFailed = false;
    }
    // Made when music is turned on, and after a stop only for the next tune.
    const bool wantsSynth = wanted.On && !(wanted.Free && wanted.Name.empty());
    // SynthFailed stops any further attempt to make the synthesizer until a free clears it.
    if (wantsSynth && !Synth && !SynthFailed) {
        try {
            auto synth = std::make_unique<TSynthesizer>(Setup.SoundFont, Setup.Output, &Quitting);
            std::lock_guard synthLock(SynthLock);
            Synth = std::move(synth);
        } catch (const TSynthError &error) {
            SynthFailed = true; // said once; the game goes on without music
            Note(error.what());
        }
    }
    if (!Synth) return;
    if (wanted.On && !wanted.Name.empty()) {
        // A tune that is already playing is not restarted, so a repeated wish with the same name
        // keeps its place in the loop.
        if (wanted.Name == Playing()) return;
        try {
            Synth->Play(wanted.Bytes);
        } catch (const TSynthError &error) {
            Note(wanted.Name + ": " + error.what());
            // After a failed Play the synthesizer is kept but silenced, and nothing counts as
            // playing.
            Synth->Stop();
            std::lock_guard synthLock(SynthLock);
            PlayingName.clear();
            return;
        }
        std::lock_guard synthLock(SynthLock);
        PlayingName = wanted.Name;
        return;
    }
    // Reached when music is on with no name, or when it is off: the sound stops, but the
    // synthesizer stays made for the next tune.
    Synth->Stop();
    std::lock_guard synthLock(SynthLock);
    PlayingName.clear();
}
