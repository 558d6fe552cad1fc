// Keeps ALSA and JACK from printing their own errors while Vossik probes and opens outputs.
#include "MidiOutputBackends.h"

#ifdef __LINUX_ALSA__
#include <alsa/asoundlib.h>
#endif
#ifdef __UNIX_JACK__
#include <jack/jack.h>
#endif

#include <mutex>

namespace vossik {
namespace {

#ifdef __LINUX_ALSA__
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
#endif
#ifdef __UNIX_JACK__
void IgnoreJackMessage(const char*) {}
#endif

} // namespace

void QuietenAudioLibraries()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
#ifdef __LINUX_ALSA__
        // Process-wide in libasound, so it also covers the built-in synthesizer's ALSA audio driver.
        snd_lib_error_set_handler(IgnoreAlsaMessage);
#endif
#ifdef __UNIX_JACK__
        jack_set_error_function(IgnoreJackMessage);
        jack_set_info_function(IgnoreJackMessage);
#endif
    });
}

} // namespace vossik
