// Keeps ALSA and JACK from printing their own errors while Vossik probes and opens outputs.
#include "MidiOutputBackends.h"
#include "MidiPortLibraries.h"

#include <mutex>

namespace vossik {
namespace {

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

} // namespace

void QuietenAudioLibraries()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        // Process-wide in libasound, so it also covers the built-in synthesizer's ALSA audio driver.
        if (const TAlsaLibrary* const Alsa = AlsaLibrary())
            Alsa->snd_lib_error_set_handler(IgnoreAlsaMessage);
        if (const TJackLibrary* const Jack = JackLibrary()) {
            Jack->jack_set_error_function(IgnoreJackMessage);
            Jack->jack_set_info_function(IgnoreJackMessage);
        }
    });
}

} // namespace vossik
