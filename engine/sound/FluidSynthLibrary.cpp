// Opens FluidSynth with dlopen and resolves the functions the built-in synthesizer calls.
#include "FluidSynthLibrary.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>

namespace vossik {
namespace {

struct TLibraryCloser {
    void operator()(void* Handle) const { dlclose(Handle); }
};

TFluidSynthLoad Failed(const char* Reason)
{
    return {std::nullopt, std::string("The built-in synthesizer could not load FluidSynth (") + Reason +
                              "). Install the package libfluidsynth3, or connect a MIDI synthesizer."};
}

// FluidSynth logs process-wide. Its errors are kept per thread, so the code that set it up can
// put the reason into its own message; warnings and chatter would only clutter the terminal.
thread_local std::string LastFluidError;

void KeepFluidError(int, const char* Message, void*)
{
    LastFluidError = Message;
}

} // namespace

TFluidSynthLoad OpenFluidSynth(const char* FileName)
{
    std::unique_ptr<void, TLibraryCloser> Handle(dlopen(FileName, RTLD_NOW | RTLD_LOCAL));
    if (!Handle)
        return Failed(dlerror());
    TFluidSynthLibrary Library;
#define VOSSIK_FLUIDSYNTH_RESOLVE(Name)                                                                                \
    Library.Name = reinterpret_cast<decltype(Library.Name)>(dlsym(Handle.get(), #Name));                               \
    if (!Library.Name)                                                                                                 \
        return Failed(dlerror());
    VOSSIK_FLUIDSYNTH_FUNCTIONS(VOSSIK_FLUIDSYNTH_RESOLVE)
#undef VOSSIK_FLUIDSYNTH_RESOLVE
    // The functions are used until the process ends, so the library is never closed.
    Handle.release();
    return {Library, {}};
}

const TFluidSynthLoad& FluidSynth()
{
    static const TFluidSynthLoad Load = OpenFluidSynth(FluidSynthFileName);
    return Load;
}

const TFluidSynthLibrary& Fluid()
{
    return *FluidSynth().Library;
}

void KeepFluidErrors()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        Fluid().fluid_set_log_function(FLUID_PANIC, KeepFluidError, nullptr);
        Fluid().fluid_set_log_function(FLUID_ERR, KeepFluidError, nullptr);
        Fluid().fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        Fluid().fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        Fluid().fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
    LastFluidError.clear();
}

std::string FluidErrorDetail()
{
    if (LastFluidError.empty())
        return {};
    return " (" + LastFluidError.substr(0, LastFluidError.find_last_not_of('.') + 1) + ")";
}

TFluidSettings NewAudioSettings(const std::string& AudioDriver)
{
    KeepFluidErrors();
    TFluidSettings Settings(Fluid().new_fluid_settings());
    if (Settings && !AudioDriver.empty())
        Fluid().fluid_settings_setstr(Settings.get(), "audio.driver", AudioDriver.c_str());
    return Settings;
}

} // namespace vossik
