// The vossik-cli command: options, conversion of text to Morse code, JSON and MIDI file output.
#pragma once

#include "MorseEngine.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace vossik {

// Exit statuses: success; a rejected text, setting or file (a value that parsed but is out of range,
// a file that cannot be read or written); a bad command line (an unknown option, a value that does
// not parse, an empty file name, options that cannot go together).
inline constexpr int ExitOk = 0, ExitFailure = 1, ExitUsage = 2;
// ExitSignalBase + N: live play was ended by signal N; the program then ends by that signal.
inline constexpr int ExitSignalBase = 128;

struct TCliOptions {
    std::optional<std::string> Text;
    std::string InputFile, OutputFile; // "-" is standard input or output
    TMorseSettings Settings = DefaultMorseSettings();
    std::int32_t Note = 77; // as given; its range is checked with the settings
    bool Json = false;
};

// Declares the options on App; parsing fills Options. Further commands add their options beside these.
void AddCliOptions(CLI::App& App, TCliOptions& Options);

// The whole command with its arguments (Args[0] is the program name): parses, converts and reports
// every error as one line on Err. OutIsTerminal tells whether Out is a terminal, which takes no
// MIDI bytes. Returns the exit status.
int RunCli(int ArgCount, const char* const* Args, std::istream& In, std::ostream& Out, std::ostream& Err,
           bool OutIsTerminal = false);

} // namespace vossik
