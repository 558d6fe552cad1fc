// The vossik-cli command: parses the command line and runs the command it names.
#pragma once

#include "CliStatus.h"
#include "MorseAudio.h"
#include "MorseEngine.h"

#include <iosfwd>

namespace vossik {

// The whole command with its arguments (Args[0] is the program name): parses, runs the command and reports
// every error as one line on Err. Returns the exit status.
int RunCli(int ArgCount, const char* const* Args, std::istream& In, std::ostream& Out, std::ostream& Err,
           TTerminals Terminals = {});

} // namespace vossik
