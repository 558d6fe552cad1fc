// The vossik-cli command: options, conversion of text to Morse code, JSON and MIDI file output.
#pragma once

#include "MorseEngine.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace vossik {

// Exit statuses: success, a failed conversion (bad text, settings or file), a bad command line.
inline constexpr int ExitOk = 0, ExitFailure = 1, ExitUsage = 2;
// ExitSignalBase + N: live play was ended by signal N; the program then ends by that signal.
inline constexpr int ExitSignalBase = 128;

struct TCliOptions {
    std::optional<std::string> Text;
    std::string InputFile, OutputFile;
    TMorseSettings Settings = DefaultMorseSettings();
    std::uint8_t Note = 77;
    bool Json = false;
};

// Declares the options on App; parsing fills Options. Further commands add their options beside these.
void AddCliOptions(CLI::App& App, TCliOptions& Options);

// Reads the text, builds the sequence, saves the file if asked and returns the sequence.
// Throws Exception with a message for the user; writes nothing when it throws.
TMorseSequence RunConversion(const TCliOptions& Options, std::istream& In);

// Prints the sequence: its display as lines, or all of it as JSON.
void PrintSequence(const TCliOptions& Options, const TMorseSequence& Sequence, std::ostream& Out);

// The whole command with its arguments (Args[0] is the program name): parses, converts and reports
// every error as one line on Err. Returns the exit status.
int RunCli(int ArgCount, const char* const* Args, std::istream& In, std::ostream& Out, std::ostream& Err);

} // namespace vossik
