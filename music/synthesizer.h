#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Why the synthesizer could not be made or could not play: no SoundFont, no sound device, a tune
// its player refused.
class TSynthError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The General MIDI synthesizer that plays the scenario's music: a SoundFont, one tune at a time
// in a loop. Its sound goes to the desktop's audio device, or, for tests and measurements, into
// memory when asked for. Not for the GUI thread: making one loads the SoundFont.
class TSynthesizer {
public:
    enum class TOutput { Device, Memory };
    static constexpr int SampleRate = 44100;
    // Voices sounding at once, at most: what a block of sound costs, and each event, grows with
    // them. Half the library's own number: eight for each of a tune's sixteen channels.
    static constexpr int MaxVoices = 128;
    // Where Debian's General MIDI SoundFont is, through the alternative that the SoundFont
    // packages share.
    static inline const std::string DefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

    // Whether a synthesizer can be had: the build has one and its library is installed. The first
    // call loads the library.
    static bool Available();

    // Quitting, when given, is polled between the small slices the sound is rendered in: once it
    // is set, nothing more is rendered (silence is given) and a stop leaves the effects' tails.
    TSynthesizer(const std::string &soundFont, TOutput output,
                 const std::atomic<bool> *quitting = nullptr);
    ~TSynthesizer();
    TSynthesizer(const TSynthesizer &) = delete;
    TSynthesizer &operator=(const TSynthesizer &) = delete;

    // Plays the bytes of a Standard MIDI File, already checked by TMidiFile::Read, from its start
    // and in a loop, in place of what played before.
    void Play(const std::string &midi);
    // Silence at once: the tune, its notes and the effects' tails.
    void Stop();
    // Memory output: the next frames of sound, left and right interleaved.
    std::vector<float> Render(int frames);

private:
    struct TFluid;
    std::unique_ptr<TFluid> Fluid;
};
