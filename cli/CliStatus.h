// What every vossik-cli command shares with the caller: the exit statuses and which standard streams are terminals.
#pragma once

#include "HelpWrap.h"

#include <cstddef>

namespace vossik {

// Exit statuses: success; a rejected text, setting or file (a value that parsed but is out of range,
// a file that cannot be read or written); a bad command line (an unknown option, a value that does
// not parse, an empty file name, options that cannot go together).
inline constexpr int ExitOk = 0, ExitFailure = 1, ExitUsage = 2;
// ExitSignalBase + N: live play or the writing of files was ended by signal N; the program then ends by that signal.
inline constexpr int ExitSignalBase = 128;

// Which of the standard streams are terminals: standard output takes no MIDI bytes then, and
// standard error shows the progress of long audio renders.
struct TTerminals {
    bool Out = false, Err = false;
    // The width the help is wrapped to: the terminal's, when standard output is one.
    std::size_t Columns = DefaultHelpWidth;
};

} // namespace vossik
