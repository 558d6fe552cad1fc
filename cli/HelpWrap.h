// The help text wrapped to the width of the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vossik {

// The help as it is shown when standard output is not a terminal.
inline constexpr std::size_t DefaultHelpWidth = 80;

// Wraps every line of Help longer than Width characters at blanks, never inside a word (a word longer
// than the room left stands on a line of its own). Continuation lines start under the description: after
// the first run of two blanks or more that follows the line's text, or else (and when that leaves too
// little room) at the line's own indent.
std::string WrapHelp(std::string_view Help, std::size_t Width);

} // namespace vossik
