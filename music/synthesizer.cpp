#include "synthesizer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <mutex>

// The device is FluidSynth's own audio driver: it pulls the sound from the synthesizer on its own
// real-time thread, so no thread of the game pumps audio, and it needs no library beyond the
// synthesizer. The driver exists only while a tune plays: it is made for each tune and deleted
// before the tune's player is, so the player is never changed under a running driver, and a game
// with its music stopped has no audio thread at all. In memory the same synthesizer renders when
// asked, and a lock keeps the renderer and a change of tune apart.

namespace {

// A tail rendered away ends below this level (-120 dB), after at most about 5 s of sound, which
// takes a few tens of milliseconds; a usual tail is one second and 6 ms.
constexpr float QuietLevel = 1e-6f;
constexpr int MaxFlushBlocks = 5 * TSynthesizer::SampleRate / 1024;
constexpr int QuietBlocks = 4;

// The driver tried first is the one the build prefers; the others are the desktop's usual ones.
constexpr const char *Drivers[] = {"", "pipewire", "pulseaudio", "alsa"};

// FluidSynth writes its warnings to stderr; a driver that is not there on this desktop is no
// news to the player. Only a panic is left to it.
void QuietLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

} // namespace

struct TSynthesizer::TFluid {
    TOutput Output = TOutput::Memory;
    fluid_settings_t *Settings = nullptr;
    fluid_synth_t *Synth = nullptr;
    fluid_player_t *Player = nullptr;
    fluid_audio_driver_t *Driver = nullptr;
    std::mutex RenderLock; // memory output: Render against a change of tune

    ~TFluid() {
        EndTune();
        if (Synth) delete_fluid_synth(Synth);
        if (Settings) delete_fluid_settings(Settings);
    }

    // The driver goes first: it joins its thread, after which nothing renders.
    void EndTune() {
        if (Driver) delete_fluid_audio_driver(Driver);
        Driver = nullptr;
        if (Player) {
            fluid_player_stop(Player);
            delete_fluid_player(Player);
        }
        Player = nullptr;
        if (!Synth) return;
        // Controllers and programs back to their defaults for the next tune, then every voice cut.
        fluid_synth_system_reset(Synth);
        fluid_synth_all_sounds_off(Synth, -1);
        // The reverb and the chorus keep what they had heard, and the synthesizer can't empty
        // them; rendered away here, they can't sound after a stop or under the next tune.
        // The synthesizer renders ahead in blocks of its own, so a quiet block or two may come
        // before the last of the tail: only a run of quiet ones ends it.
        std::vector<float> block(2 * 1024);
        int quiet = 0;
        for (int count = 0; count < MaxFlushBlocks && quiet < QuietBlocks; ++count) {
            fluid_synth_write_float(Synth, 1024, block.data(), 0, 2, block.data(), 1, 2);
            float loudest = 0;
            for (const float sample : block)
                loudest = std::max(loudest, std::fabs(sample));
            quiet = loudest < QuietLevel ? quiet + 1 : 0;
        }
    }

    void StartDriver() {
        for (const char *driver : Drivers) {
            if (*driver && fluid_settings_setstr(Settings, "audio.driver", driver) != FLUID_OK)
                continue;
            Driver = new_fluid_audio_driver(Settings, Synth);
            if (Driver) return;
        }
        throw TSynthError("no audio device could be opened");
    }
};

bool TSynthesizer::Built() {
    return true;
}

TSynthesizer::TSynthesizer(const std::string &soundFont, TOutput output)
    : Fluid(std::make_unique<TFluid>()) {
    QuietLog();
    Fluid->Output = output;
    Fluid->Settings = new_fluid_settings();
    if (!Fluid->Settings) throw TSynthError("the synthesizer's settings could not be made");
    fluid_settings_setnum(Fluid->Settings, "synth.sample-rate", SampleRate);
    // Larger periods wake the audio thread less often; 8 of 1024 frames stay under 0.2 s.
    fluid_settings_setint(Fluid->Settings, "audio.period-size", 1024);
    fluid_settings_setint(Fluid->Settings, "audio.periods", 8);
    // Timed by the samples rendered, so a tune rendered into memory runs in its own time.
    fluid_settings_setstr(Fluid->Settings, "player.timing-source", "sample");
    Fluid->Synth = new_fluid_synth(Fluid->Settings);
    if (!Fluid->Synth) throw TSynthError("the synthesizer could not be made");
    if (fluid_synth_sfload(Fluid->Synth, soundFont.c_str(), 1) == FLUID_FAILED)
        throw TSynthError("the SoundFont " + soundFont + " could not be loaded");
}

TSynthesizer::~TSynthesizer() = default;

void TSynthesizer::Play(const std::string &midi) {
    std::lock_guard lock(Fluid->RenderLock);
    Fluid->EndTune();
    Fluid->Player = new_fluid_player(Fluid->Synth);
    if (!Fluid->Player) throw TSynthError("the synthesizer's player could not be made");
    // The player copies the bytes.
    if (fluid_player_add_mem(Fluid->Player, midi.data(), midi.size()) != FLUID_OK ||
        fluid_player_set_loop(Fluid->Player, -1) != FLUID_OK ||
        fluid_player_play(Fluid->Player) != FLUID_OK) {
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
    fluid_synth_write_float(Fluid->Synth, frames, samples.data(), 0, 2, samples.data(), 1, 2);
    return samples;
}
