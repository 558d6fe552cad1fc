// vossik-cli's options: what each means, how the command line declares them, and which go together.
#pragma once

#include "MorseAudio.h"
#include "MorseEngine.h"
#include "OutputTypes.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vossik {

struct TLivePlayOptions {
    bool Play = false, Loop = false;
    std::string Output; // empty: the default output; "list": list the outputs instead
    // --tone, --rise, --volume, --snr, --qsb or --qrm given: the built-in output plays that tone on that band
    bool SetsSound = false;

    bool ListsOutputs() const { return Output == "list"; }
};

// Practice text instead of a text of the user's: the material (one of Koch, Characters, Callsigns, WordFile),
// how much of it, and the seed.
struct TPracticeOptions {
    std::optional<std::int32_t> Koch;      // the lesson
    bool KochAuto = false;                 // --koch auto: the lesson the practice history calls for
    std::string KochOrder = "lcwo";         // a name or the characters, as given
    std::optional<std::string> Characters; // --chars, as given
    bool Callsigns = false;
    std::optional<std::string> WordFile;   // --words: its file, or empty for the built-in list
    TGroupSize GroupSize;
    std::optional<std::int32_t> Groups;
    std::optional<double> Minutes;
    std::optional<std::uint64_t> Seed;

    // How often each character (UTF-8) was missed, from the practice history: missed ones are drawn more often.
    std::map<std::string, double> MissRates;

    bool Wanted() const { return Koch || KochAuto || Characters || Callsigns || WordFile; }
};

struct TCliOptions {
    std::optional<std::string> Text;    // the words given, joined by single spaces
    std::string InputFile;              // "-" is standard input
    std::vector<TOutputTarget> Outputs; // in the order given
    std::optional<std::string> StandardOutputType; // --type: the extension whose type -o - takes
    // The command line sends prosigns ("<AR>") as one sign; the window keeps angle brackets codeless.
    TMorseSettings Settings = [] {
        TMorseSettings Cli = DefaultMorseSettings();
        Cli.Prosigns = true;
        return Cli;
    }();
    // As given; their ranges are checked with the settings.
    std::int32_t Note = 77, WPM = MorseWPM;
    TNoteSpelling Spelling; // the --note as named, which sheet music keeps
    std::optional<std::int32_t> FarnsworthWPM;
    std::optional<double> RampMinutes;
    std::int32_t Program = MorseProgram;
    TAudioSettings Audio;
    TPracticeOptions Practice;
    std::int32_t QrmStations = 0;
    TLivePlayOptions Live;
    bool Json = false, Decode = false, Quiet = false;
    bool Copy = false, History = false; // the copy trainer, and its history
    std::string Material;               // the command line that made the groups, for the practice history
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
