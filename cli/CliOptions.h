// vossik-cli's options: what each means, how the command line declares them, and which go together.
#pragma once

#include "MorseAudio.h"
#include "MorseEngine.h"
#include "OutputTypes.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vossik {

struct TLivePlayOptions {
    bool Play = false, Loop = false;
    std::string Output; // empty: the default output; "list": list the outputs instead

    bool ListsOutputs() const { return Output == "list"; }
};

struct TCliOptions {
    std::optional<std::string> Text;    // the words given, joined by single spaces
    std::string InputFile;              // "-" is standard input
    std::vector<TOutputTarget> Outputs; // in the order given
    std::optional<std::string> StandardOutputType; // --type: the extension whose type -o - takes
    TMorseSettings Settings = DefaultMorseSettings();
    // As given; their ranges are checked with the settings.
    std::int32_t Note = 77, WPM = MorseWPM;
    TNoteSpelling Spelling; // the --note as named, which sheet music keeps
    std::optional<std::int32_t> FarnsworthWPM;
    std::int32_t Program = MorseProgram;
    TAudioSettings Audio;
    TLivePlayOptions Live;
    bool Json = false, Decode = false, Quiet = false;
    TMorseAlphabet Alphabet = TMorseAlphabet::maLatin;
    // Morse from sound: --listen reads the default audio input; --pitch fixes the tone of it or of an
    // audio file given to --decode.
    bool Listen = false;
    std::optional<double> PitchHz;
};

// Declares every option on App; parsing fills Options.
void AddCliOptions(CLI::App& App, TCliOptions& Options);

// Sets what follows from the options given: --program with an audio file implies --instrument, as
// --soundfont does, and --type gives standard output its type. Throws CLI::ValidationError for a --type
// that names no type.
void CompleteOptions(const CLI::App& App, TCliOptions& Options);

// Throws CLI::ValidationError when options that parse on their own do not go together.
void CheckCombination(const CLI::App& App, const TCliOptions& Options);

// Completes the help of the options whose ranges come from the libraries (audio types, sample rates),
// asked only when the help is shown.
void DescribeAudioOptions(CLI::App& App);

// How many outputs go to standard output.
std::size_t CountStandardOutputs(const TCliOptions& Options);

} // namespace vossik
