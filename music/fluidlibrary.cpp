#include "fluidlibrary.h"

#include <dlfcn.h>

#include <memory>

namespace {

// The run-time name of FluidSynth 2's library, and the development link as a second try.
constexpr const char *LibraryNames[] = {"libfluidsynth.so.3", "libfluidsynth.so"};

template <typename TFunction> bool Bind(void *library, const char *name, TFunction &function) {
    function = reinterpret_cast<TFunction>(::dlsym(library, name));
    return function != nullptr;
}

std::unique_ptr<TFluidLibrary> Load() {
    void *library = nullptr;
    for (const char *name : LibraryNames)
        if ((library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!library) return nullptr;
    // Kept loaded until the program ends: its threads may still be winding down at exit.
    auto fluid = std::make_unique<TFluidLibrary>();
    const bool bound = Bind(library, "fluid_set_log_function", fluid->SetLogFunction) &&
                       Bind(library, "new_fluid_settings", fluid->NewSettings) &&
                       Bind(library, "delete_fluid_settings", fluid->DeleteSettings) &&
                       Bind(library, "fluid_settings_setnum", fluid->SetNumber) &&
                       Bind(library, "fluid_settings_setint", fluid->SetInteger) &&
                       Bind(library, "fluid_settings_setstr", fluid->SetString) &&
                       Bind(library, "new_fluid_synth", fluid->NewSynth) &&
                       Bind(library, "delete_fluid_synth", fluid->DeleteSynth) &&
                       Bind(library, "fluid_synth_sfload", fluid->LoadSoundFont) &&
                       Bind(library, "fluid_synth_system_reset", fluid->SystemReset) &&
                       Bind(library, "fluid_synth_all_sounds_off", fluid->AllSoundsOff) &&
                       Bind(library, "fluid_synth_write_float", fluid->WriteFloat) &&
                       Bind(library, "new_fluid_player", fluid->NewPlayer) &&
                       Bind(library, "delete_fluid_player", fluid->DeletePlayer) &&
                       Bind(library, "fluid_player_add_mem", fluid->AddMemory) &&
                       Bind(library, "fluid_player_set_loop", fluid->SetLoop) &&
                       Bind(library, "fluid_player_play", fluid->Play) &&
                       Bind(library, "fluid_player_stop", fluid->Stop) &&
                       Bind(library, "new_fluid_audio_driver2", fluid->NewAudioDriver) &&
                       Bind(library, "delete_fluid_audio_driver", fluid->DeleteAudioDriver);
    if (!bound) return nullptr;
    // FluidSynth writes its warnings to stderr; a driver that is not there on this desktop is no
    // news to the player. Only a panic is left to it.
    for (const int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid->SetLogFunction(level, nullptr, nullptr);
    return fluid;
}

} // namespace

const TFluidLibrary *TFluidLibrary::Get() {
    // Loaded once, by whichever thread asks first.
    static const std::unique_ptr<TFluidLibrary> fluid = Load();
    return fluid.get();
}
