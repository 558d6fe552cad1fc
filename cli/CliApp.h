// The vossik-cli command: options, conversion of text to Morse code and back, JSON, MIDI and audio file output.
#pragma once

#include "HelpWrap.h"
#include "MorseAudio.h"
#include "MorseEngine.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace vossik {

// Exit statuses: success; a rejected text, setting or file (a value that parsed but is out of range,
// a file that cannot be read or written); a bad command line (an unknown option, a value that does
// not parse, an empty file name, options that cannot go together).
inline constexpr int ExitOk = 0, ExitFailure = 1, ExitUsage = 2;
// ExitSignalBase + N: live play or the writing of files was ended by signal N; the program then ends by that signal.
inline constexpr int ExitSignalBase = 128;

struct TCliOptions {
    std::optional<std::string> Text;
    std::string InputFile;                // "-" is standard input
    std::vector<std::string> OutputFiles; // in the order given; "-" is standard output
    TMorseSettings Settings = DefaultMorseSettings();
    // As given; their ranges are checked with the settings.
    std::int32_t Note = 77, WPM = MorseWPM;
    bool NoteNameWithFlat = false; // --note named with a flat, as Bb3: sheet music keeps the spelling
    std::optional<std::int32_t> FarnsworthWPM;
    std::int32_t Program = MorseProgram;
    TAudioSettings Audio;
    bool Json = false, Decode = false, Quiet = false;
    TMorseAlphabet Alphabet = TMorseAlphabet::maLatin;
};

// Which of the standard streams are terminals: standard output takes no MIDI bytes then, and
// standard error shows the progress of long audio renders.
struct TTerminals {
    bool Out = false, Err = false;
    // The width the help is wrapped to: the terminal's, when standard output is one.
    std::size_t Columns = DefaultHelpWidth;
};

// Declares the options on App; parsing fills Options. Further commands add their options beside these.
void AddCliOptions(CLI::App& App, TCliOptions& Options);

// The whole command with its arguments (Args[0] is the program name): parses, converts and reports
// every error as one line on Err. Returns the exit status.
int RunCli(int ArgCount, const char* const* Args, std::istream& In, std::ostream& Out, std::ostream& Err,
           TTerminals Terminals = {});

} // namespace vossik
