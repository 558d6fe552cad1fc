// RtMidi, ALSA and JACK opened at run time, at the first use of a MIDI port, so that starting a program never loads them.
#pragma once

#include <RtMidi.h>
#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <rtmidi_c.h>

namespace vossik {

// The functions Vossik calls by name; everything else of RtMidi is reached through the virtual
// functions of the RtMidiOut that rtmidi_out_create makes.
#define VOSSIK_RTMIDI_FUNCTIONS(F) F(rtmidi_get_compiled_api) F(rtmidi_api_display_name) F(rtmidi_out_create) F(rtmidi_out_free)
#define VOSSIK_ALSA_FUNCTIONS(F) F(snd_lib_error_set_handler) F(snd_seq_open) F(snd_seq_close)
#define VOSSIK_JACK_FUNCTIONS(F) F(jack_set_error_function) F(jack_set_info_function) F(jack_client_open) F(jack_client_close)

#define VOSSIK_LIBRARY_POINTER(Name) decltype(&::Name) Name = nullptr;
struct TRtMidiLibrary {
    VOSSIK_RTMIDI_FUNCTIONS(VOSSIK_LIBRARY_POINTER)
};
struct TAlsaLibrary {
    VOSSIK_ALSA_FUNCTIONS(VOSSIK_LIBRARY_POINTER)
};
struct TJackLibrary {
    VOSSIK_JACK_FUNCTIONS(VOSSIK_LIBRARY_POINTER)
};
#undef VOSSIK_LIBRARY_POINTER

// Each library, opened at the first call and kept for the life of the process; nullptr when it is
// not installed or lacks a function, and every later call gives the same answer.
const TRtMidiLibrary* RtMidiLibrary();
const TAlsaLibrary* AlsaLibrary();
const TJackLibrary* JackLibrary();

} // namespace vossik
