// Opens FluidSynth with dlopen and resolves the functions the built-in synthesizer calls.
#include "FluidSynthLibrary.h"

#include <dlfcn.h>

#include <memory>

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

} // namespace vossik
