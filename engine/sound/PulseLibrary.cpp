// Opens libpulse with dlopen and resolves the functions the built-in output calls.
#include "PulseLibrary.h"

#include <dlfcn.h>

namespace vossik {
namespace {

std::optional<TPulseLibrary> OpenPulse()
{
    void* Handle = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!Handle)
        return std::nullopt;
    TPulseLibrary Library;
    bool Complete = true;
#define VOSSIK_PULSE_RESOLVE(Name)                                                                                     \
    Library.Name = reinterpret_cast<decltype(Library.Name)>(dlsym(Handle, #Name));                                     \
    Complete = Complete && Library.Name;
    VOSSIK_PULSE_FUNCTIONS(VOSSIK_PULSE_RESOLVE)
#undef VOSSIK_PULSE_RESOLVE
    if (!Complete) {
        dlclose(Handle);
        return std::nullopt;
    }
    // The functions are used until the process ends, so the library is never closed.
    return Library;
}

} // namespace

const std::optional<TPulseLibrary>& PulseLibrary()
{
    static const std::optional<TPulseLibrary> Library = OpenPulse();
    return Library;
}

} // namespace vossik
