// vossik-cli --decode: Morse code written as dots and dashes, back to text.
#pragma once

#include "CliOptions.h"

#include <iosfwd>

namespace vossik {

// Prints the text of the Morse code in the argument, -i or standard input, and reports each code it does
// not know on Err; returns the exit status. Throws Exception with a message for the user.
int RunDecode(const TCliOptions& Options, std::istream& In, std::ostream& Out, std::ostream& Err);

} // namespace vossik
