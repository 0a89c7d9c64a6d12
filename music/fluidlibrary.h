#pragma once

#include <fluidsynth.h>

// The FluidSynth functions the synthesizer calls, from the library loaded when music is first
// wanted. The library and the thirty-odd it needs (sound servers, codecs) are not linked to the
// program, so a start-up with music off loads none of them, and a desktop without the library
// still runs the game, without music.
struct TFluidLibrary {
    // The library, loaded on the first call; nullptr when it is not installed or lacks a function.
    static const TFluidLibrary *Get();

    decltype(&::fluid_set_log_function) SetLogFunction;
    decltype(&::new_fluid_settings) NewSettings;
    decltype(&::delete_fluid_settings) DeleteSettings;
    decltype(&::fluid_settings_setnum) SetNumber;
    decltype(&::fluid_settings_setint) SetInteger;
    decltype(&::fluid_settings_setstr) SetString;
    decltype(&::new_fluid_synth) NewSynth;
    decltype(&::delete_fluid_synth) DeleteSynth;
    decltype(&::fluid_synth_sfload) LoadSoundFont;
    decltype(&::fluid_synth_system_reset) SystemReset;
    decltype(&::fluid_synth_all_sounds_off) AllSoundsOff;
    decltype(&::fluid_synth_write_float) WriteFloat;
    decltype(&::new_fluid_player) NewPlayer;
    decltype(&::delete_fluid_player) DeletePlayer;
    decltype(&::fluid_player_add_mem) AddMemory;
    decltype(&::fluid_player_set_loop) SetLoop;
    decltype(&::fluid_player_play) Play;
    decltype(&::fluid_player_stop) Stop;
    decltype(&::new_fluid_audio_driver2) NewAudioDriver;
    decltype(&::delete_fluid_audio_driver) DeleteAudioDriver;
};
