#pragma once

#include "synthesizer.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class QWidget;

// The scenario's music, played when the player has turned it on in the configuration dialog.
// The main window tells it each tune the story asks for; it checks the file with our own MIDI
// reader on the GUI thread (bounded by the file limits), and a thread of its own makes the
// synthesizer, loads the SoundFont and changes tunes, so the GUI thread never waits for them.
// Nothing is made before music is first turned on.
class TMusicPlayer {
public:
    // Where the sound goes and which SoundFont it is made with; read when the synthesizer is made.
    struct TSetup {
        std::string SoundFont = TSynthesizer::DefaultSoundFont;
        TSynthesizer::TOutput Output = TSynthesizer::TOutput::Device;
    };

    // Boxes about a tune that can't be played are shown over the parent.
    explicit TMusicPlayer(QWidget *parent);
    ~TMusicPlayer();
    TMusicPlayer(const TMusicPlayer &) = delete;
    TMusicPlayer &operator=(const TMusicPlayer &) = delete;

    TSetup Setup;

    // What keeps music from being played, for the check box's tooltip; empty when it can be. The
    // first call loads the synthesizer's library.
    QString Missing() const;
    // The check box: on plays the tune asked for last at once, off stops the sound at once.
    void SetOn(bool on);
    // A tune the story asks for, by its file name in the scenario folder: played in a loop while
    // music is on, in place of the one playing; the same name again goes on playing. A file that
    // can't be played stops the music, with one box for each such name, saying why as the checker
    // does.
    void Request(const std::string &name);
    // Silence, no tune asked for, and the synthesizer freed, to be made again for the next tune:
    // the story starts again.
    void Stop();

    // The tune the story asked for last, played or not; empty when none.
    const std::string &AskedFor() const { return Requested; }
    // What the synthesizer plays now, once it has started it; empty when silent.
    std::string Playing() const;
    // Whether the synthesizer has been made (or is being made).
    bool Made() const { return Worker.joinable(); }
    // Memory output: the next frames of the music, left and right interleaved; silence while no
    // synthesizer is there.
    std::vector<float> Render(int frames);

private:
    // What the GUI thread wants the worker to bring about; Serial counts the changes.
    struct TWanted {
        bool On = false;
        bool Quit = false;
        bool Free = false; // the synthesizer goes until a tune is played again
        std::string Name;
        std::string Bytes;
        std::uint64_t Serial = 0;
    };

    void Start(const std::string &name);
    void Want(bool on, const std::string &name, std::string bytes, bool free = false);
    void Work();
    void Apply(const TWanted &wanted);

    QWidget *Parent;
    bool IsOn = false;
    std::string Requested; // the tune the story asked for last, kept while music is off
    std::string Current;   // the tune handed to the worker
    std::set<std::string> Refused;

    std::mutex Lock;
    std::condition_variable Changed;
    TWanted Wanted;
    bool Finished = false;
    std::thread Worker;
    // Set first thing when quitting, without a lock: the synthesizer stops rendering within a
    // block, wherever the worker, the audio device or Render is.
    std::atomic<bool> Quitting{false};

    // The worker's own; Synth and PlayingName are also read under SynthLock.
    mutable std::mutex SynthLock;
    std::unique_ptr<TSynthesizer> Synth;
    std::string PlayingName;
    bool SynthFailed = false;
};
