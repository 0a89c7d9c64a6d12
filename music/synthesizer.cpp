#include "synthesizer.h"

#include "fluidlibrary.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

// The device is FluidSynth's own audio driver: it pulls the sound from the synthesizer on its own
// real-time thread, so no thread of the game pumps audio, and it needs no library beyond the
// synthesizer. The driver exists only while a tune plays: it is made for each tune and deleted
// before the tune's player is, so the player is never changed under a running driver, and a game
// with its music stopped has no audio thread at all. In memory the same synthesizer renders when
// asked, and a lock keeps the renderer and a change of tune apart.
//
// Either way the sound is rendered a block of the synthesizer's own at a time, and before each
// block a request to end is looked at: a driver being deleted, or the program quitting, waits for
// one block at most, and the reader keeps the events of any block few (MaxMidiEventsInATenth).

namespace {

// A tail rendered away ends below this level (-120 dB), after at most about 5 s of sound, which
// takes a few tens of milliseconds; a usual tail is one second and 6 ms.
constexpr float QuietLevel = 1e-6f;
constexpr int MaxFlushBlocks = 5 * TSynthesizer::SampleRate / 1024;
constexpr int QuietBlocks = 4;

// The synthesizer's block: its player hands over the events of a block before rendering it.
constexpr int SliceFrames = 64;
// The device's buffer: larger periods wake the audio thread less often; 8 of 1024 frames stay
// under 0.2 s.
constexpr int PeriodFrames = 1024;
constexpr int Periods = 8;

// The desktop's sound servers, then the sound card itself. PulseAudio's also serves a PipeWire
// desktop. The build's own default is not used: it may be a file writer (a WAV file in the
// scenario folder) or JACK, which may start a server.
constexpr const char *Drivers[] = {"pulseaudio", "pipewire", "alsa"};

} // namespace

struct TSynthesizer::TFluid {
    TFluid(const TFluidLibrary &library, const std::atomic<bool> *quitting)
        : F(library), Quitting(quitting) {}

    const TFluidLibrary &F;
    const std::atomic<bool> *Quitting;
    TOutput Output = TOutput::Memory;
    fluid_settings_t *Settings = nullptr;
    fluid_synth_t *Synth = nullptr;
    fluid_player_t *Player = nullptr;
    fluid_audio_driver_t *Driver = nullptr;
    std::atomic<bool> DriverEnding{false}; // the driver's thread renders no more blocks
    std::mutex RenderLock;                 // memory output: Render against a change of tune
    // The driver's thread's own: when it started and how much sound it has had since.
    std::chrono::steady_clock::time_point DriverStart;
    std::int64_t FramesPulled = 0;

    ~TFluid() {
        EndTune();
        if (Synth) F.DeleteSynth(Synth);
        if (Settings) F.DeleteSettings(Settings);
    }

    bool QuitAsked() const { return Quitting && Quitting->load(); }
    bool EndAsked() const { return DriverEnding.load() || QuitAsked(); }

    // Renders the frames a block at a time into the two channels, each advancing by its step;
    // silence from where an end is asked for.
    void RenderInto(int frames, float *left, float *right, int step) {
        int done = 0;
        for (; done < frames && !EndAsked(); done += SliceFrames)
            F.WriteFloat(Synth, std::min(SliceFrames, frames - done), left, done * step, step,
                         right, done * step, step);
        for (; done < frames; ++done)
            left[done * step] = right[done * step] = 0;
    }

    // The driver's thread asks for each period of sound here.
    static int Pull(void *data, int frames, int, float **, int outputs, float **out) {
        if (outputs < 2) return FLUID_FAILED;
        auto &fluid = *static_cast<TFluid *>(data);
        fluid.KeepTime(frames);
        fluid.RenderInto(frames, out[0], out[1], 1);
        return FLUID_OK;
    }

    // A device that takes sound as fast as it is given (a null sink, a dummy card) would have the
    // driver's real-time thread render without a pause, a core's worth: held here to the sound's
    // own time, a device's buffer ahead at most. A device that plays the sound is never ahead.
    void KeepTime(int frames) {
        using namespace std::chrono;
        const auto due = DriverStart + microseconds((FramesPulled - PeriodFrames * Periods) *
                                                    1000000 / TSynthesizer::SampleRate);
        FramesPulled += frames;
        // In short waits, so that an end asked for meanwhile is seen at once.
        for (auto now = steady_clock::now(); now < due && !EndAsked(); now = steady_clock::now())
            std::this_thread::sleep_for(std::min<steady_clock::duration>(due - now, 5ms));
    }

    // The driver goes first: it joins its thread, after which nothing renders.
    void EndTune() {
        if (Driver) {
            DriverEnding = true;
            F.DeleteAudioDriver(Driver);
            DriverEnding = false;
        }
        Driver = nullptr;
        if (Player) {
            F.Stop(Player);
            F.DeletePlayer(Player);
        }
        Player = nullptr;
        // Quitting: the synthesizer goes next, tails and all.
        if (!Synth || QuitAsked()) return;
        // Controllers and programs back to their defaults for the next tune, then every voice cut.
        F.SystemReset(Synth);
        F.AllSoundsOff(Synth, -1);
        // The reverb and the chorus keep what they had heard, and the synthesizer can't empty
        // them; rendered away here, they can't sound after a stop or under the next tune.
        // The synthesizer renders ahead in blocks of its own, so a quiet block or two may come
        // before the last of the tail: only a run of quiet ones ends it.
        std::vector<float> block(2 * 1024);
        int quiet = 0;
        for (int count = 0; count < MaxFlushBlocks && quiet < QuietBlocks; ++count) {
            F.WriteFloat(Synth, 1024, block.data(), 0, 2, block.data(), 1, 2);
            float loudest = 0;
            for (const float sample : block)
                loudest = std::max(loudest, std::fabs(sample));
            quiet = loudest < QuietLevel ? quiet + 1 : 0;
        }
    }

    void StartDriver() {
        for (const char *driver : Drivers) {
            if (F.SetString(Settings, "audio.driver", driver) != FLUID_OK) continue;
            DriverStart = std::chrono::steady_clock::now();
            FramesPulled = 0;
            Driver = F.NewAudioDriver(Settings, &TFluid::Pull, this);
            if (Driver) return;
        }
        throw TSynthError("no audio device could be opened");
    }
};

bool TSynthesizer::Available() {
    return TFluidLibrary::Get() != nullptr;
}

TSynthesizer::TSynthesizer(const std::string &soundFont, TOutput output,
                           const std::atomic<bool> *quitting) {
    const TFluidLibrary *library = TFluidLibrary::Get();
    if (!library) throw TSynthError("the FluidSynth library (libfluidsynth3) is not installed");
    Fluid = std::make_unique<TFluid>(*library, quitting);
    const TFluidLibrary &F = *library;
    Fluid->Output = output;
    Fluid->Settings = F.NewSettings();
    if (!Fluid->Settings) throw TSynthError("the synthesizer's settings could not be made");
    F.SetNumber(Fluid->Settings, "synth.sample-rate", SampleRate);
    F.SetInteger(Fluid->Settings, "audio.period-size", PeriodFrames);
    F.SetInteger(Fluid->Settings, "audio.periods", Periods);
    // Timed by the samples rendered, so a tune rendered into memory runs in its own time.
    F.SetString(Fluid->Settings, "player.timing-source", "sample");
    F.SetInteger(Fluid->Settings, "synth.polyphony", MaxVoices);
    Fluid->Synth = F.NewSynth(Fluid->Settings);
    if (!Fluid->Synth) throw TSynthError("the synthesizer could not be made");
    if (F.LoadSoundFont(Fluid->Synth, soundFont.c_str(), 1) == FLUID_FAILED)
        throw TSynthError("the SoundFont " + soundFont + " could not be loaded");
}

TSynthesizer::~TSynthesizer() = default;

void TSynthesizer::Play(const std::string &midi) {
    std::lock_guard lock(Fluid->RenderLock);
    Fluid->EndTune();
    const TFluidLibrary &F = Fluid->F;
    Fluid->Player = F.NewPlayer(Fluid->Synth);
    if (!Fluid->Player) throw TSynthError("the synthesizer's player could not be made");
    // The player copies the bytes.
    if (F.AddMemory(Fluid->Player, midi.data(), midi.size()) != FLUID_OK ||
        F.SetLoop(Fluid->Player, -1) != FLUID_OK || F.Play(Fluid->Player) != FLUID_OK) {
        Fluid->EndTune();
        throw TSynthError("the synthesizer's player refused the tune");
    }
    if (Fluid->Output == TOutput::Device) {
        try {
            Fluid->StartDriver();
        } catch (...) {
            Fluid->EndTune();
            throw;
        }
    }
}

void TSynthesizer::Stop() {
    std::lock_guard lock(Fluid->RenderLock);
    Fluid->EndTune();
}

std::vector<float> TSynthesizer::Render(int frames) {
    std::vector<float> samples(std::size_t(frames) * 2, 0.0f);
    if (Fluid->Output != TOutput::Memory) return samples;
    std::lock_guard lock(Fluid->RenderLock);
    Fluid->RenderInto(frames, samples.data(), samples.data() + 1, 2);
    return samples;
}
