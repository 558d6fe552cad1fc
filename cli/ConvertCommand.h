// vossik-cli's conversion: text to the Morse code, its JSON, MIDI, sheet music and audio files, and live play.
#pragma once

#include "CliOptions.h"
#include "CliStatus.h"

#include <iosfwd>

namespace vossik {

// Reads the text, converts it and writes what the options ask for: the files, then the JSON or the code
// on Out, then plays it live. Returns the exit status; throws Exception with a message for the user.
int RunConvert(TCliOptions& Options, std::istream& In, std::ostream& Out, std::ostream& Err, TTerminals Terminals);

} // namespace vossik
