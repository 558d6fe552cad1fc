// PulseAudio's client libraries opened at run time, at their first use, so that starting a program never loads them.
#pragma once

#include <pulse/pulseaudio.h>
#include <pulse/simple.h>
#include <pulse/thread-mainloop.h>

#include <optional>
#include <string>

namespace vossik {

// The PulseAudio client functions the built-in output calls. PipeWire's pipewire-pulse serves them too.
#define VOSSIK_PULSE_FUNCTIONS(F)                                                                                      \
    F(pa_threaded_mainloop_new) F(pa_threaded_mainloop_free) F(pa_threaded_mainloop_start)                            \
    F(pa_threaded_mainloop_stop) F(pa_threaded_mainloop_lock) F(pa_threaded_mainloop_unlock)                          \
    F(pa_threaded_mainloop_wait) F(pa_threaded_mainloop_signal) F(pa_threaded_mainloop_get_api)                       \
    F(pa_context_new) F(pa_context_unref) F(pa_context_connect) F(pa_context_disconnect) F(pa_context_get_state)     \
    F(pa_context_set_state_callback) F(pa_context_errno) F(pa_strerror) F(pa_context_get_server_info)                \
    F(pa_operation_unref) F(pa_operation_cancel)                                                                        \
    F(pa_stream_new) F(pa_stream_unref) F(pa_stream_connect_playback) F(pa_stream_disconnect)                        \
    F(pa_stream_get_state) F(pa_stream_set_state_callback) F(pa_stream_set_write_callback)                           \
    F(pa_stream_begin_write) F(pa_stream_write) F(pa_stream_get_latency) F(pa_stream_update_timing_info)          \
    F(pa_stream_get_timing_info)

struct TPulseLibrary {
#define VOSSIK_PULSE_POINTER(Name) decltype(&::Name) Name = nullptr;
    VOSSIK_PULSE_FUNCTIONS(VOSSIK_PULSE_POINTER)
#undef VOSSIK_PULSE_POINTER
};

// libpulse, opened at the first call; empty when it is not installed or lacks a function.
// Every later call returns the same outcome.
const std::optional<TPulseLibrary>& PulseLibrary();
// The loaded libpulse, once PulseLibrary() has been found not empty.
inline const TPulseLibrary& Pulse() { return *PulseLibrary(); }

// The blocking client functions that reading the sound server's input calls.
#define VOSSIK_PULSE_SIMPLE_FUNCTIONS(F) F(pa_simple_new) F(pa_simple_free) F(pa_simple_read)

struct TPulseSimpleLibrary {
#define VOSSIK_PULSE_POINTER(Name) decltype(&::Name) Name = nullptr;
    VOSSIK_PULSE_SIMPLE_FUNCTIONS(VOSSIK_PULSE_POINTER)
#undef VOSSIK_PULSE_POINTER
};

// libpulse-simple, opened at the first call as libpulse is.
const std::optional<TPulseSimpleLibrary>& PulseSimpleLibrary();

} // namespace vossik
