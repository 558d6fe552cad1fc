// vossik-cli's conversion: text to the Morse code, its JSON, MIDI, sheet music and audio files, and live play.
#pragma once

#include "CliOptions.h"
#include "CliStatus.h"

#include <iosfwd>
#include <string_view>

namespace vossik {

// The note's key, range-checked; throws Exception with a message for the user.
std::uint8_t CheckedNote(std::int32_t Note);

// Builds the sequence of the text at the chosen mode and speed, warning on Err of characters left out
// unless Quiet; throws Exception with a message for the user.
TMorseSequence BuildCliSequence(const TCliOptions& Options, std::u16string_view Text, std::ostream& Err);

// Reads the text, converts it and writes what the options ask for: the files, then the JSON or the code
// on Out, then plays it live. Returns the exit status; throws Exception with a message for the user.
int RunConvert(TCliOptions& Options, std::istream& In, std::ostream& Out, std::ostream& Err, TTerminals Terminals);

} // namespace vossik
