// FluidSynth opened at run time, at the built-in synthesizer's first use, so that starting a program never loads its audio stack.
#pragma once

#include <fluidsynth.h>

#include <memory>
#include <optional>
#include <string>

namespace vossik {

// The file the built-in synthesizer opens: FluidSynth 2, whose headers the engine is built with.
inline constexpr const char* FluidSynthFileName = "libfluidsynth.so.3";

// The FluidSynth functions the built-in synthesizer and the instrument's audio files call.
#define VOSSIK_FLUIDSYNTH_FUNCTIONS(F)                                                                                 \
    F(fluid_set_log_function)                                                                                          \
    F(new_fluid_settings) F(delete_fluid_settings) F(fluid_settings_setstr) F(fluid_settings_setnum)                  \
    F(fluid_settings_setint)                                                                                           \
    F(new_fluid_synth) F(delete_fluid_synth) F(fluid_synth_sfload)                                                     \
    F(fluid_synth_noteon) F(fluid_synth_noteoff) F(fluid_synth_cc) F(fluid_synth_program_change)                       \
    F(fluid_synth_all_notes_off) F(fluid_synth_write_float) F(fluid_synth_get_active_voice_count)                     \
    F(fluid_is_soundfont) F(fluid_settings_getnum_range)                                                               \
    F(new_fluid_audio_driver) F(new_fluid_audio_driver2) F(delete_fluid_audio_driver)

// Pointers to those functions, each named as in the library.
struct TFluidSynthLibrary {
#define VOSSIK_FLUIDSYNTH_POINTER(Name) decltype(&::Name) Name = nullptr;
    VOSSIK_FLUIDSYNTH_FUNCTIONS(VOSSIK_FLUIDSYNTH_POINTER)
#undef VOSSIK_FLUIDSYNTH_POINTER
};

// The functions, or a finished message for the user saying why they could not be had.
struct TFluidSynthLoad {
    std::optional<TFluidSynthLibrary> Library;
    std::string Error;
};

// Opens FileName and resolves every function. A library that has them all stays loaded for the
// life of the process; one that does not is closed again.
TFluidSynthLoad OpenFluidSynth(const char* FileName);

// FluidSynth itself, opened at the first call; every later call returns the same outcome.
const TFluidSynthLoad& FluidSynth();

// FluidSynth's functions, once FluidSynth() has found the library loaded.
const TFluidSynthLibrary& Fluid();

// Keeps FluidSynth's errors for FluidErrorDetail and silences its warnings and chatter; clears
// the error kept so far. Called before each attempt to set FluidSynth up.
void KeepFluidErrors();

// " (FluidSynth's last error on this thread)", or nothing when it reported none.
std::string FluidErrorDetail();

// Deletes what FluidSynth created, each with its own function.
struct TFluidDeleter {
    void operator()(fluid_settings_t* Settings) const { Fluid().delete_fluid_settings(Settings); }
    void operator()(fluid_synth_t* Synth) const { Fluid().delete_fluid_synth(Synth); }
    void operator()(fluid_audio_driver_t* Driver) const { Fluid().delete_fluid_audio_driver(Driver); }
};

using TFluidSettings = std::unique_ptr<fluid_settings_t, TFluidDeleter>;

// Settings for an audio output through AudioDriver (FluidSynth's default when empty), with
// FluidSynth's errors kept from here on; null when FluidSynth could not make them. An unknown
// driver is only found out when the audio output is created.
TFluidSettings NewAudioSettings(const std::string& AudioDriver);

} // namespace vossik
