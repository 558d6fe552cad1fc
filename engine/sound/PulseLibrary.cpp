// Opens libpulse and libpulse-simple with dlopen and resolves the functions Vossik calls.
#include "PulseLibrary.h"

#include <dlfcn.h>

namespace vossik {
namespace {

// Opens File and lets Resolve fill Library from it; empty, with the file closed again, when the
// file is missing or lacks a function. The functions are used until the process ends, so an
// opened library is never closed.
template <typename TLibrary, typename TResolve>
std::optional<TLibrary> OpenLibrary(const char* File, TResolve Resolve)
{
    void* Handle = dlopen(File, RTLD_NOW | RTLD_LOCAL);
    if (!Handle)
        return std::nullopt;
    TLibrary Library;
    if (!Resolve(Library, Handle)) {
        dlclose(Handle);
        return std::nullopt;
    }
    return Library;
}

#define VOSSIK_PULSE_RESOLVE(Name)                                                                                     \
    Library.Name = reinterpret_cast<decltype(Library.Name)>(dlsym(Handle, #Name));                                     \
    Complete = Complete && Library.Name;

} // namespace

const std::optional<TPulseLibrary>& PulseLibrary()
{
    static const std::optional<TPulseLibrary> Library = OpenLibrary<TPulseLibrary>("libpulse.so.0", [](TPulseLibrary& Library, void* Handle) {
        bool Complete = true;
        VOSSIK_PULSE_FUNCTIONS(VOSSIK_PULSE_RESOLVE)
        return Complete;
    });
    return Library;
}

const std::optional<TPulseSimpleLibrary>& PulseSimpleLibrary()
{
    static const std::optional<TPulseSimpleLibrary> Library =
        OpenLibrary<TPulseSimpleLibrary>("libpulse-simple.so.0", [](TPulseSimpleLibrary& Library, void* Handle) {
            bool Complete = true;
            VOSSIK_PULSE_SIMPLE_FUNCTIONS(VOSSIK_PULSE_RESOLVE)
            return Complete;
        });
    return Library;
}

} // namespace vossik
