// vossik-cli reading Morse from sound: an audio file given to --decode, or the default audio input with --listen.
#pragma once

#include "CliOptions.h"

#include <iosfwd>

namespace vossik {

// Whether --decode -i FILE reads FILE as audio: libsndfile knows its content, or its extension names an
// audio type (so a damaged recording gets libsndfile's reason, not a complaint about Morse code).
bool IsAudioInput(const TCliOptions& Options);

// Prints the text heard in the -i audio file (channels mixed) and reports each code of no sign on Err
// with its time; returns the exit status. Throws Exception with a message for the user.
int RunDecodeAudio(const TCliOptions& Options, std::ostream& Out, std::ostream& Err);

// Decodes the sound server's default source live, printing each character as it is decided, until
// SIGINT, SIGTERM or SIGHUP, which end it at once with the rest printed. Returns ExitSignalBase + the
// signal, or throws Exception when the input cannot be opened or read.
int RunListen(const TCliOptions& Options, std::ostream& Out, std::ostream& Err);

} // namespace vossik
