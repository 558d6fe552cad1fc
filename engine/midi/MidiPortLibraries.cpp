// Opens RtMidi, ALSA and JACK with dlopen and resolves the functions the MIDI port output calls.
#include "MidiPortLibraries.h"

#include <dlfcn.h>

#include <optional>

namespace vossik {
namespace {

// Opens FileName and fills Library through Resolve; the library stays loaded only when every
// function was found.
template <typename TLibrary, typename TResolve>
std::optional<TLibrary> OpenForever(const char* FileName, TResolve Resolve)
{
    void* const Handle = dlopen(FileName, RTLD_NOW | RTLD_LOCAL);
    if (!Handle)
        return std::nullopt;
    TLibrary Library;
    if (!Resolve(Handle, Library)) {
        dlclose(Handle);
        return std::nullopt;
    }
    return Library;
}

#define VOSSIK_LIBRARY_RESOLVE(Name)                                                                                   \
    Library.Name = reinterpret_cast<decltype(Library.Name)>(dlsym(Handle, #Name));                                     \
    if (!Library.Name)                                                                                                 \
        return false;

} // namespace

const TRtMidiLibrary* RtMidiLibrary()
{
    static const auto Library = OpenForever<TRtMidiLibrary>("librtmidi.so.6", [](void* Handle, TRtMidiLibrary& Library) {
        VOSSIK_RTMIDI_FUNCTIONS(VOSSIK_LIBRARY_RESOLVE)
        return true;
    });
    return Library ? &*Library : nullptr;
}

const TAlsaLibrary* AlsaLibrary()
{
    static const auto Library = OpenForever<TAlsaLibrary>("libasound.so.2", [](void* Handle, TAlsaLibrary& Library) {
        VOSSIK_ALSA_FUNCTIONS(VOSSIK_LIBRARY_RESOLVE)
        return true;
    });
    return Library ? &*Library : nullptr;
}

const TJackLibrary* JackLibrary()
{
    static const auto Library = OpenForever<TJackLibrary>("libjack.so.0", [](void* Handle, TJackLibrary& Library) {
        VOSSIK_JACK_FUNCTIONS(VOSSIK_LIBRARY_RESOLVE)
        return true;
    });
    return Library ? &*Library : nullptr;
}

} // namespace vossik
