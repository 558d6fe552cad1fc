// vossik-cli's options: their declarations, their values' parsing, their help and the rules of which go together.
#include "CliOptions.h"

#include "NoteName.h"
#include "PracticeText.h"
#include "OptionValues.h"
#include "TextSource.h"

#include <algorithm>
#include <functional>

namespace vossik {

namespace {

// Lower-cases byte by byte, so that "GM" and "gm" compare equal when CheckCombination looks at the
// name of the live output.
std::string Lowered(std::string Text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which the bytes of UTF-8 letters would be where char is signed.
    std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return std::tolower(C); });
    return Text;
}

// Adds an option whose value Parse turns into a number for Store. A value that does not parse makes
// the command line bad; whether the number is in range is checked later, with the settings.
template <typename TValue>
CLI::Option* AddParsedOption(CLI::App& App, const std::string& Name, std::optional<TValue> (*Parse)(std::string_view),
                             std::function<void(const TValue&)> Store, std::string Hint, std::string Description)
{
    // The lambda runs during App.parse, long after this function has returned, so it owns copies
    // of Name, Parse, Store and Hint. What Store itself captured by reference must still live
    // then. The returned option lets the caller chain option_text, needs and excludes.
    return App.add_option_function<std::string>(
        Name,
        [Name, Parse, Store = std::move(Store), Hint = std::move(Hint)](const std::string& Text) {
            const std::optional<TValue> Value = Parse(Text);
            // The parser's empty result becomes an exception before Store runs, so a bad value
            // leaves the options untouched. The message joins name and hint: --wpm abc gives
            // "--wpm: Give a whole number, such as 20."
            if (!Value)
                throw CLI::ValidationError(Name, Hint);
            Store(*Value);
        },
        std::move(Description));
}

// An empty file name is a mistake in the command line, never the current folder or a standard stream.
const CLI::Validator NonEmptyFileName(
    [](const std::string& Name) { return Name.empty() ? std::string("The file name is empty.") : std::string(); }, "");

// How many options and arguments the command line gave.
std::size_t CountGiven(const CLI::App& App)
{
    // Option::count is the number of values an option received, and the positional TEXT is among
    // the options too. So "--midi-output list" alone gives 1 and "--midi-output list SOS" gives 2,
    // which is why CheckCombination compares with 1.
    std::size_t Count = 0;
    for (const CLI::Option* Option : App.get_options())
        Count += Option->count();
    return Count;
}

// A name of no known type counts as audio, so the audio options may go with it and its own message
// (which lists the types there are) is what the user sees.
bool MayBeAudio(const TOutputTarget& Target)
{
    return Target.Name != StandardStreamName && Target.Type.Kind != TOutputKind::okMidi &&
           Target.Type.Kind != TOutputKind::okScore && Target.Type.Kind != TOutputKind::okText;
}

// MIDI files and sheet music carry the General MIDI program.
bool CarriesProgram(const TOutputTarget& Target)
{
    return Target.Name == StandardStreamName || Target.Type.Kind == TOutputKind::okMidi ||
           Target.Type.Kind == TOutputKind::okScore;
}

// Matches the exact lower-case names; "Latin" gives nullopt, which AddParsedOption turns into the
// hint.
std::optional<TMorseAlphabet> ParseAlphabet(std::string_view Name)
{
    if (Name == "latin")
        return TMorseAlphabet::maLatin;
    if (Name == "russian")
        return TMorseAlphabet::maRussian;
    return std::nullopt;
}

// Live play: the output and how it plays.
void AddLivePlayOptions(CLI::App& App, TLivePlayOptions& Options)
{
    App.add_flag("--play", Options.Play, "Play the code live and write it along as it sounds; Ctrl+C stops");
    // Sets both flags, so --loop needs no --play beside it.
    App.add_flag_callback("--loop", [&Options] { Options.Play = Options.Loop = true; }, "Play and repeat until Ctrl+C");
    // The each callback runs for every value given, so naming an output also asks for live play.
    // That holds for "list" as well, but RunCli lists the outputs and returns before it reaches a
    // command that could play.
    App.add_option("--midi-output", Options.Output,
                   "Play on the MIDI output whose name contains NAME, on 'builtin' (the keyed tone) or 'gm' (the General MIDI instrument); 'list' lists the outputs")
        ->option_text("NAME")
        ->each([&Options](const std::string&) { Options.Play = true; });
}

// The options that shape the keyed tone, which audio files and the built-in output sound, and what each does.
struct TKeyedToneOption {
    // The option's long name, as App.count looks it up; it must match a declared option, since
    // CLI11 throws for an unknown name.
    const char* Name;
    // The start of an error sentence, which CheckCombination puts after the name and continues
    // with " of audio files and of live play" or a similar ending. Wording here must fit each of
    // those endings.
    const char* Does;
};
// CompleteOptions walks this table to set Live.SetsSound and CheckCombination walks it to refuse
// options that would have no effect. A new option that shapes the keyed tone needs a row here to
// take part in both.
constexpr TKeyedToneOption KeyedToneOptions[] = {
    {"--tone", "sets the keyed tone"},
    {"--rise", "sets the keyed tone"},
    {"--volume", "sets the keyed tone"},
    {"--snr", "adds noise to the keyed tone"},
    {"--qsb", "fades the keyed tone"},
    {"--qrm", "adds other stations beside the keyed tone"},
};

// Band conditions for the keyed tone of audio files and live play, and the speed ramp.
void AddBandOptions(CLI::App& App, TCliOptions& Options)
{
    AddParsedOption<double>(
        App, "--snr", ParseDecimal, [&Options](double Db) { Options.Audio.Band.SnrDb = Db; },
        "Give a ratio in dB, such as 6 or -3.",
        "Audio files and live play on the built-in output: white noise in the 300-2800 Hz band at this "
        "signal-to-noise ratio in dB, -20..40: the power of the tone while the key is down over the power of the "
        "noise in that 2500 Hz band")
        ->option_text("DB");
    AddParsedOption<TFadeValue>(
        App, "--qsb", ParseFade,
        [&Options](const TFadeValue& Fade) {
            Options.Audio.Band.FadeDepthDb = Fade.DepthDb;
            if (Fade.RateHz)
                Options.Audio.Band.FadeRateHz = *Fade.RateHz;
        },
        "Give a depth in dB and perhaps a rate in Hz, such as 10 or 10@0.3.",
        "Audio files and live play on the built-in output: the tone fades slowly by DEPTH dB from peak to trough, "
        "1..40, about RATE times a second, 0.02..5 (default 0.2)")
        ->option_text("DEPTH[@RATE]");
    // The count goes into Options itself, not into Audio.Band as the ratio and the fade above do.
    AddParsedOption<std::int32_t>(
        App, "--qrm", ParseWholeNumber, [&Options](std::int32_t Count) { Options.QrmStations = Count; },
        "Give a whole number, such as 2.",
        "Audio files and live play on the built-in output: N other stations, 0..5, keying callsigns or groups at "
        "15..35 WPM, 100..600 Hz from the tone, within 6 dB of its level")
        ->option_text("N");
    // The ramp is defined in words per minute, so CheckCombination refuses it together with
    // --musical.
    AddParsedOption<double>(
        App, "--qrq", ParseDecimal, [&Options](double Minutes) { Options.RampMinutes = Minutes; },
        "Give a time in minutes, such as 2.",
        "Speed ramp: 1 WPM faster every MINUTES minutes, 0.1..600, from the next character on")
        ->option_text("MINUTES");
}

// Practice text: the material, how much of it, the seed.
void AddPracticeOptions(CLI::App& App, TCliOptions& Options, CLI::Option* Text)
{
    TPracticeOptions& Practice = Options.Practice;
    // The kinds of practice text, kept as pointers so that the loop below can make them exclude
    // each other. --koch must stay first, because --koch-order refers to it as Materials[0].
    std::vector<CLI::Option*> Materials = {
        App.add_option_function<std::string>(
               "--koch",
               [&Practice](const std::string& Lesson) {
                   // Takes a word or a number, so it parses by hand instead of through
                   // AddParsedOption. "auto" sets only KochAuto and a number sets only Koch, so
                   // whoever asks whether a lesson was given has to look at both, as the
                   // --group-size check does.
                   if (Lesson == "auto")
                       Practice.KochAuto = true;
                   else if (const std::optional<std::int32_t> Number = ParseWholeNumber(Lesson))
                       Practice.Koch = *Number;
                   else
                       throw CLI::ValidationError("--koch", "Give a whole number, such as 5, or auto.");
               },
               "Practice text: random groups of the first N characters of the Koch order, 2 up to its length; auto "
               "takes the lesson from the copy practice history (one more once the last reached 90 %)")
            ->option_text("N|auto"),
        App.add_option("--chars", Practice.Characters,
                       "Practice text: random groups of these characters (letters, Russian too, digits, punctuation)")
            ->option_text("SET"),
        App.add_flag("--callsigns", Practice.Callsigns, "Practice text: made-up callsigns shaped like real ones"),
        App.add_option("--words", Practice.WordFile,
                       "Practice text: words from FILE, one a line, or without FILE from a built-in list of common "
                       "English words (Russian with --alphabet russian)")
            ->option_text("[FILE]")
            ->expected(0, 1)
            ->default_str(""),
    };
    // Only one source of text may be given: each material shuts out TEXT, --input and the other
    // materials. CLI11 throws if an option is told to exclude itself, hence the comparison. It
    // also throws if "--input" is not declared yet, so AddCliOptions must add that option before
    // it calls this function.
    for (CLI::Option* Material : Materials) {
        Material->excludes(Text)->excludes("--input");
        for (CLI::Option* Other : Materials)
            if (Other != Material)
                Material->excludes(Other);
    }
    // Only --koch reads an order, so the option is refused without it.
    App.add_option("--koch-order", Practice.KochOrder,
                   "The Koch order: lcwo (the default, which starts KMURESNAPT), cwops (TEANOIS14R) or the "
                   "characters themselves, each once")
        ->option_text("ORDER")
        ->needs(Materials[0]);
    // Both ends are stored, 2-7 as {2, 7}. That --koch or --chars is present is checked in
    // CheckCombination, because needs would demand one particular option where either of two will
    // do.
    AddParsedOption<TRange<std::int32_t>>(
        App, "--group-size", ParseWholeRange,
        [&Practice](const TRange<std::int32_t>& Size) { Practice.GroupSize = {Size.Low, Size.High}; },
        "Give a whole number, such as 5, or a range, such as 2-7.",
        "Characters in each random group, 1..20, or a range MIN-MAX (default 5)")
        ->option_text("N|MIN-MAX");
    // The pointer is kept for --minutes below: the length of the text is given either as a count
    // or as a time, never both.
    auto* Groups = AddParsedOption<std::int32_t>(
        App, "--groups", ParseWholeNumber, [&Practice](std::int32_t Count) { Practice.Groups = Count; },
        "Give a whole number, such as 20.", "Practice text of N groups, callsigns or words, 1..10000")
        ->option_text("N");
    AddParsedOption<double>(
        App, "--minutes", ParseDecimal, [&Practice](double Minutes) { Practice.Minutes = Minutes; },
        "Give a time in minutes, such as 2.",
        "Practice text of as many whole groups as end within M minutes at the chosen speed, 0.1..600 (the default: 1)")
        ->option_text("M")
        ->excludes(Groups);
    // The hint's upper end is 2^64 - 1, the largest std::uint64_t, so every value of the seed's
    // type can be given.
    AddParsedOption<std::uint64_t>(
        App, "--seed", ParseSeed, [&Practice](std::uint64_t Seed) { Practice.Seed = Seed; },
        "Give a whole number from 0 to 18446744073709551615.",
        "The same practice options and seed give the same text, pitches and band conditions (default: new each run)")
        ->option_text("N");
}

// Decoding takes the text and --alphabet, and from sound --pitch; listening takes --alphabet and --pitch.
// Every option declared before is for encoding and goes with neither.
void AddDecodeOptions(CLI::App& App, TCliOptions& Options)
{
    // This snapshot must be taken before the four options below are added. Otherwise --decode
    // would be told to exclude itself and would refuse --alphabet and --pitch, which belong to it.
    // For the same reason every encoding option has to be declared before this function runs; one
    // added later is not covered by the loop below.
    const std::vector<CLI::Option*> Declared = App.get_options();
    auto* Decode = App.add_flag("--decode", Options.Decode,
                                "Read Morse code (. and -, a space between letters, / or more spaces between words) "
                                "and print its text; with -i an audio file (WAV, FLAC, Ogg, Opus, MP3...), read the "
                                "Morse heard in it");
    // Excludes --decode directly, since neither of the two is in Declared and the loop below never
    // pairs them.
    auto* Listen = App.add_flag("--listen", Options.Listen,
                                "Read the Morse heard on the default audio input (the sound server's default source) "
                                "and print each character as it is decided, until Ctrl+C")
                       ->excludes(Decode);
    // Not tied to --decode or --listen by needs, because --words may use it too; CheckCombination
    // tests for the three together.
    AddParsedOption<TMorseAlphabet>(
        App, "--alphabet", ParseAlphabet, [&Options](TMorseAlphabet Alphabet) { Options.Alphabet = Alphabet; },
        "Give latin or russian.",
        "With --decode or --listen: the letters for codes that both alphabets have (default latin); with --words: "
        "the built-in list's language")
        ->option_text("latin|russian");
    // Holds for two different modes, so CheckCombination tests that one of them was chosen.
    AddParsedOption<double>(
        App, "--pitch", ParseDecimal, [&Options](double Hz) { Options.PitchHz = Hz; }, "Give a frequency in Hz, such as 700.",
        "With --listen or --decode of audio: read the tone at this pitch in Hz, 100..4000 (default: the strongest "
        "tone between 200 and 1500 Hz), to choose one of several signals")
        ->option_text("HZ");
    // Pairs every earlier option with the two reading modes. --wpm, for example, is refused with
    // both, while TEXT and --input are refused with --listen only, as they can carry what --decode
    // reads.
    for (CLI::Option* Option : Declared) {
        const bool TextOrInput = Option->check_name("TEXT") || Option->check_name("--input");
        // Help and version must work beside anything, so they get no exclusion.
        if (Option->check_name("--help") || Option->check_name("--version"))
            continue;
        // Decoding needs a source, either the text on the command line or a file.
        if (!TextOrInput)
            Decode->excludes(Option);
        // Listening takes its sound from the audio input, so here even TEXT and --input are
        // excluded.
        Listen->excludes(Option);
        // An option text of one blank keeps the generated lists of what excludes what out of the help.
        if (Option->get_option_text().empty())
            Option->option_text(" ");
    }
    // These two are not in Declared, so the loop did not give them the blank option text, although
    // they have the longest lists of exclusions of all.
    Decode->option_text(" ");
    Listen->option_text(" ");
}

// Standard output under the names the system gives it: each counts as "-", so it holds one product.
std::string StandardOutputAlias(const std::string& Name)
{
    // Compares the whole name, so "/dev/stdout" becomes "-" and any other name comes back
    // unchanged. Since this happens while the outputs are stored, later code needs to compare with
    // StandardStreamName only.
    for (const char* Alias : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"})
        if (Name == Alias)
            return StandardStreamName;
    return Name;
}

// The copy trainer plays through the live output and reads answers from the terminal, so it writes no
// file, no JSON and nothing else on standard output.
void AddCopyOptions(CLI::App& App, TCliOptions& Options)
{
    auto* Copy = App.add_flag("--copy", Options.Copy,
                              "Copy practice in the terminal: hear each group, type it and press Enter, see what was "
                              "right; Ctrl+D or Ctrl+C ends with your accuracy");
    // App.get_option throws for a name that is not declared, so this function has to run after the
    // ones that add --decode, --play and --loop. --midi-output is left out of the list on purpose
    // of use: the trainer plays through the output it names.
    for (const char* Excluded : {"--output", "--json", "--decode", "--play", "--loop"})
        Copy->excludes(App.get_option(Excluded));
    // Goes with no other option at all, which CheckCombination tests by count, so no list of
    // exclusions has to be kept up here.
    App.add_flag("--history", Options.History, "Print the copy practice sessions: date, lesson, speed and accuracy");
}

} // namespace

// Aliases such as /dev/stdout were already replaced by "-" when the outputs were stored, so "-o -
// -o /dev/stdout" counts 2.
std::size_t CountStandardOutputs(const TCliOptions& Options)
{
    return static_cast<std::size_t>(std::count_if(Options.Outputs.begin(), Options.Outputs.end(),
                                                  [](const TOutputTarget& Target) { return Target.Name == StandardStreamName; }));
}

// Derives the settings that depend on several options at once. It can only run after the whole
// command line is parsed, since options may come in any order, and it must run before
// CheckCombination. A ValidationError thrown here is reported by RunCli as a usage error.
void CompleteOptions(const CLI::App& App, TCliOptions& Options)
{
    const bool WritesAudio = std::any_of(Options.Outputs.begin(), Options.Outputs.end(), MayBeAudio);
    // A program number means nothing to the keyed tone, so with an audio file it switches to the
    // instrument: "--program 40 -o a.flac" sets Instrument, "--program 40 -o a.mid" does not.
    if (App.count("--program") > 0 && WritesAudio)
        Options.Audio.Instrument = true;
    // The copy trainer plays each group live.
    if (Options.Copy)
        Options.Live.Play = true;
    // True when live play is on and at least one option of the table was given. It has to follow
    // the --copy step above, which turns Play on: "--copy --volume -6" gives true only in this
    // order. The test asks whether the option was given, not for its value, so giving the default
    // value counts as well.
    Options.Live.SetsSound =
        Options.Live.Play && std::any_of(std::begin(KeyedToneOptions), std::end(KeyedToneOptions),
                                         [&App](const TKeyedToneOption& Option) { return App.count(Option.Name) > 0; });
    // Without --type the targets keep the type that their names gave them.
    if (!Options.StandardOutputType)
        return;
    // Builds a file name around the extension, "wav" becoming "-.wav", so --type knows the same
    // types as the names given to -o.
    const TOutputType Type = OutputTypeOf("-." + *Options.StandardOutputType);
    if (Type.Kind == TOutputKind::okUnknown)
        throw CLI::ValidationError("--type: \"" + *Options.StandardOutputType +
                                   "\" names no type of file. Give one of " + SupportedOutputTypes() + ", without the dot.");
    // Only standard output is retyped: in "-t wav -o - -o a.mid" the second target stays a MIDI
    // file.
    for (TOutputTarget& Target : Options.Outputs)
        if (Target.Name == StandardStreamName)
            Target.Type = Type;
}

// Refuses combinations that CLI11's needs and excludes do not express, such as "one of several
// options" or tests on the type of an output. The first rule broken throws, so the order of the
// checks decides which message appears. App.count tells an option that was given from a setting
// that merely has its default.
void CheckCombination(const CLI::App& App, const TCliOptions& Options)
{
    // Three options give --alphabet a meaning, and any one of them is enough.
    if (App.count("--alphabet") > 0 && !Options.Decode && !Options.Listen && !Options.Practice.WordFile)
        throw CLI::ValidationError("--alphabet is for --decode, --listen and the built-in words of --words.");
    if (App.count("--pitch") > 0 && !Options.Decode && !Options.Listen)
        throw CLI::ValidationError("--pitch is for --listen and for --decode of an audio file.");
    // Callsigns and words have their own lengths, so the size applies only where random groups are
    // made.
    if (App.count("--group-size") > 0 && !Options.Practice.Koch && !Options.Practice.KochAuto &&
        !Options.Practice.Characters)
        throw CLI::ValidationError("--group-size is for the random groups of --koch and --chars.");
    // These three shape practice text only; with ordinary text they would have no effect, so they
    // are refused instead of ignored.
    for (const char* LengthOption : {"--groups", "--minutes", "--seed"})
        if (App.count(LengthOption) > 0 && !Options.Practice.Wanted())
            throw CLI::ValidationError(std::string(LengthOption) +
                                       " is for practice text; give --koch, --chars, --callsigns or --words.");
    // Both rest on a speed in words per minute, while Musical mode is paced by --bpm.
    for (const char* TimedOption : {"--minutes", "--qrq"})
        if (App.count(TimedOption) > 0 && Options.Settings.Mode == TMorseMode::mmMusical)
            throw CLI::ValidationError(std::string(TimedOption) + " is for Morse mode, not --musical.");
    // The option itself counts 1, so more than 1 means that something else was given with it.
    if (Options.Live.ListsOutputs() && CountGiven(App) > 1)
        throw CLI::ValidationError("--midi-output list only lists the outputs; give it no other option or text.");
    if (Options.History && CountGiven(App) > 1)
        throw CLI::ValidationError("--history only prints the practice history; give it no other option or text.");
    // Two products in one stream could not be told apart by the reader. Must be tested on the
    // normalized names, so that "-o - -o /dev/fd/1" is caught as well.
    if (CountStandardOutputs(Options) > 1)
        throw CLI::ValidationError("Standard output (-o -, /dev/stdout, /dev/fd/1) is given more than once; it holds "
                                   "one file, so give it once.");
    // The JSON text would be mixed into the bytes of the file.
    if (Options.Json && CountStandardOutputs(Options) > 0)
        throw CLI::ValidationError("--json and -o - both write to standard output; choose one.");
    // CompleteOptions found no target to give the type to, so the option would be lost without a
    // word.
    if (Options.StandardOutputType && CountStandardOutputs(Options) == 0)
        throw CLI::ValidationError("--type names the type of standard output; give -o - as well.");
    // One sheet music target among several is enough to refuse the whole command, before any file
    // is begun.
    if (Options.Settings.Mode != TMorseMode::mmMusical &&
        std::any_of(Options.Outputs.begin(), Options.Outputs.end(),
                    [](const TOutputTarget& Target) { return Target.Type.Kind == TOutputKind::okScore; }))
        throw CLI::ValidationError("Sheet music needs Musical mode (--musical).");
    const bool WritesAudio = std::any_of(Options.Outputs.begin(), Options.Outputs.end(), MayBeAudio);
    // Tests by count, because --soundfont also sets Instrument and the message should name the
    // option the user typed.
    for (const char* AudioOption : {"--sample-rate", "--soundfont", "--instrument"})
        if (App.count(AudioOption) > 0 && !WritesAudio)
            throw CLI::ValidationError(std::string(AudioOption) +
                                       " is for audio files; give -o an audio file name, such as sos.flac.");
    // The keyed tone sounds in audio files and live on the built-in output; other outputs play their own sound.
    const std::string LiveOutput = Lowered(Options.Live.Output);
    // Each option given must have a keyed tone to act on, so three things are tested in turn: that
    // there is an audio file or live play, that the live output is the built-in one, and that
    // audio files are not played by an instrument.
    for (const TKeyedToneOption& Option : KeyedToneOptions) {
        if (App.count(Option.Name) == 0)
            continue;
        const std::string Does = std::string(Option.Name) + " " + Option.Does;
        // "--tone 700 SOS" alone stops here, while "--tone 700 --play SOS" passes.
        if (!WritesAudio && !Options.Live.Play)
            throw CLI::ValidationError(Does + " of audio files and of live play; give -o an audio file name, such as "
                                              "sos.flac, or --play.");
        // An empty name means that no output was chosen, and it passes. "--tone 700 --midi-output
        // GM" is compared as "gm" and refused, although the message shows the name as it was
        // typed.
        if (Options.Live.Play && !LiveOutput.empty() && LiveOutput != "builtin")
            throw CLI::ValidationError(Does + " of the built-in output; --midi-output " + Options.Live.Output +
                                       " plays its own sound. Play on --midi-output builtin, or leave " + Option.Name + " out.");
        // Instrument may have been set by --instrument, by --soundfont or by CompleteOptions
        // because of --program, so the message names all three.
        if (Options.Audio.Instrument)
            throw CLI::ValidationError(Does + ", which --instrument, --soundfont and --program replace; choose one.");
    }
    const bool WritesMidi = std::any_of(Options.Outputs.begin(), Options.Outputs.end(), CarriesProgram);
    // With an audio file the second half holds, as CompleteOptions has already turned Instrument
    // on for --program. What is left to refuse is a command with no output that uses the program,
    // such as "--program 40 SOS".
    if (App.count("--program") > 0 && !WritesMidi && !(WritesAudio && Options.Audio.Instrument))
        throw CLI::ValidationError("--program chooses the instrument of MIDI files and of --instrument audio; give -o "
                                   "such a file, such as sos.mid.");
}

// Replaces the descriptions of --output and --sample-rate with ones that list what the audio
// libraries report. RunCli calls it only when help is asked for, so other runs do not pay for the
// queries. Both options must already be declared.
void DescribeAudioOptions(CLI::App& App)
{
    std::string Types;
    // Only the first extension goes without the comma: wav and flac become ".wav, .flac".
    for (const std::string& Extension : AudioFileExtensions())
        Types += (Types.empty() ? "." : ", .") + Extension;
    App.get_option("--output")
        ->description("Write a file of the type its extension names: .mid (or none) for a Standard MIDI File, "
                      ".musicxml or .mxl (compressed) for sheet music in Musical mode, or audio: " + Types +
                      ". - (or /dev/stdout) is standard output, which then holds only that file, a MIDI file unless --type names "
                      "another. May be given more than once");
    // Asked twice because the limits differ: the plain call is for the keyed tone, the one with
    // true for --instrument.
    const auto [MinRate, MaxRate] = AudioSampleRateRange();
    const auto [MinInstrumentRate, MaxInstrumentRate] = AudioSampleRateRange(true);
    std::string OpusRates;
    // Rates are joined in the same way, 8000 and 12000 becoming "8000, 12000".
    for (const std::int32_t Rate : OpusSampleRates())
        OpusRates += (OpusRates.empty() ? "" : ", ") + std::to_string(Rate);
    App.get_option("--sample-rate")
        ->description("Sample rate of audio files in Hz, " + std::to_string(MinRate) + ".." + std::to_string(MaxRate) +
                      ", with --instrument " + std::to_string(MinInstrumentRate) + ".." + std::to_string(MaxInstrumentRate) +
                      " (default 44100; .opus takes " + OpusRates + ", default 48000)");
}

// Declares every option; nothing is read or checked until App.parse runs the callbacks. These hold
// references into Options, so Options must outlive the parse. The order of declaration matters, as
// later options refer to earlier ones: Text and Musical are used as pointers, and the helper
// functions at the end look up options by name.
void AddCliOptions(CLI::App& App, TCliOptions& Options)
{
    // A shorter name for a part of Options. Callbacks that capture it refer to the caller's
    // object, so they stay valid after this function returns.
    TMorseSettings& Settings = Options.Settings;
    App.description("Turns Latin or Russian text into Morse code, Standard MIDI Files, sheet music and audio files, "
                    "and Morse code back into text.");
    App.footer("Examples:\n"
               "  vossik-cli -o sos.mid -o sos.flac SOS      Save a MIDI file and a FLAC audio file\n"
               "  vossik-cli --musical --meter 6/8 -o sos.musicxml SOS\n"
               "                                             Save sheet music in 6/8 with the letters as lyrics\n"
               "  vossik-cli --wpm 25 --farnsworth 15 --play 'CQ DE'\n"
               "                                             Play letters at 25 words per minute, spaced as at 15\n"
               "  echo '... --- ...' | vossik-cli --decode   Print the text of Morse code: SOS\n"
               "  vossik-cli --decode -i lesson.mp3          Print the Morse code heard in a recording\n"
               "  vossik-cli --listen                        Print the Morse code heard on the audio input\n"
               "\n"
               "Exit status: 0 on success, 1 when the text, a setting or a file is rejected (or no Morse is heard), 2 for a "
               "bad command line.");
    App.set_version_flag("--version", "vossik-cli " VOSSIK_VERSION);

    // An option text of one blank keeps the generated type and dependency notes out of the help.
    auto* Text = App.add_option_function<std::vector<std::string>>(
                         "TEXT",
                         [&Options](const std::vector<std::string>& Words) {
                             // The blank is added only once something is there, so the arguments
                             // CQ and DE become "CQ DE" with none at the start.
                             std::string Joined;
                             for (const std::string& Word : Words)
                                 Joined += (Joined.empty() ? "" : " ") + Word;
                             Options.Text = Joined;
                         },
                         "Text in UTF-8 (several words are one text, joined by spaces); without it, standard input "
                         "is read")
                     ->option_text(" ");
    App.add_option("-i,--input", Options.InputFile,
                   "Read the text from FILE (- for standard input): UTF-8, or UTF-16 with a byte order mark")
        ->option_text("FILE")
        ->check(NonEmptyFileName)
        ->excludes(Text);
    // The description names the audio types, which DescribeAudioOptions asks libsndfile for.
    App.add_option_function<std::vector<std::string>>(
           "-o,--output",
           [&Options](const std::vector<std::string>& Names) {
               // Each -o takes one value, since extra arguments are not allowed: in "-o sos.mid
               // SOS" the last word is left for TEXT. Repeating -o adds further targets in the
               // order given.
               for (const std::string& Given : Names) {
                   const std::string Name = StandardOutputAlias(Given);
                   // The type comes from the name after the alias is replaced, so /dev/stdout is
                   // typed as "-" is. --type can still change it in CompleteOptions.
                   Options.Outputs.push_back({Name, OutputTypeOf(Name)});
               }
           })
        ->option_text("FILE")
        ->check(NonEmptyFileName)
        ->allow_extra_args(false);
    // Only stored here: -t may stand before or after -o, so it is applied once all targets are
    // known.
    App.add_option("-t,--type", Options.StandardOutputType,
                   "The type of -o - by its extension, such as wav, flac or mid (default mid): vossik-cli -t wav -o - "
                   "SOS | aplay")
        ->option_text("EXT");

    // The pointer ties the timing options to a mode: --wpm and --farnsworth exclude it, while
    // --bpm, --meter, --dot and --no-align need it.
    auto* Musical = App.add_flag_callback("--musical", [&Settings] { Settings.Mode = TMorseMode::mmMusical; },
                                          "Musical mode (default: Morse mode)");
    AddParsedOption<std::int32_t>(
        App, "--wpm", ParseWholeNumber, [&Options](std::int32_t WPM) { Options.WPM = WPM; },
        "Give a whole number, such as 20.", "Morse speed in words per minute, 5..60 (default 18)")
        ->option_text("N")
        ->excludes(Musical);
    // The upper limit is the --wpm value, which may come later on the command line, so it cannot
    // be tested in this callback.
    AddParsedOption<std::int32_t>(
        App, "--farnsworth", ParseWholeNumber, [&Options](std::int32_t WPM) { Options.FarnsworthWPM = WPM; },
        "Give a whole number, such as 12.",
        "Farnsworth timing: letters keep the --wpm speed, the gaps between them stretch so the text runs at N words "
        "per minute, 5 up to --wpm")
        ->option_text("N")
        ->excludes(Musical);
    AddParsedOption<std::int32_t>(
        App, "--bpm", ParseWholeNumber, [&Settings](std::int32_t BPM) { Settings.BPM = BPM; },
        "Give a whole number, such as 120.", "Quarter notes per minute, 20..300 (default 120)")
        ->option_text("N")
        ->needs(Musical);
    AddParsedOption<TMeter>(
        App, "--meter", ParseMeter,
        [&Settings](const TMeter& Meter) {
            // One value fills two settings: 6/8 gives 6 beats per bar and the denominator 8.
            Settings.BeatsPerBar = Meter.BeatsPerBar;
            Settings.BeatDenominator = Meter.BeatDenominator;
        },
        "Write the time signature as B/D, such as 4/4 or 6/8.", "Time signature (default 4/4)")
        ->option_text("B/D")
        ->needs(Musical);
    // Both ways of writing the length store the denominator, so 16 and 1/16 set the same value.
    AddParsedOption<std::int32_t>(
        App, "--dot", ParseDotLength, [&Settings](std::int32_t Dot) { Settings.DotDenominator = Dot; },
        "Give the dot length as 8, 16 or 32, or as 1/8, 1/16 or 1/32.",
        "Dot length 1/N of a whole note: 8, 16 or 32, or 1/8, 1/16 or 1/32 (default 32)")
        ->option_text("N")
        ->needs(Musical);
    // Alignment is switched off by a callback, so the setting keeps its default unless the flag is
    // given.
    App.add_flag_callback("--no-align", [&Settings] { Settings.AlignWordsToBars = false; },
                          "Do not start words on bar lines")
        ->option_text(" ")
        ->needs(Musical);
    AddParsedOption<TNoteChoice>(
        App, "--note", ParseNote,
        [&Options](const TNoteChoice& Choice) {
            Options.Note = Choice.Key;
            Options.Spelling = {false, Choice.Named};
        },
        "Give a MIDI key from 21 to 108 or a note name from A0 to C8, such as F5, C#4 or Bb3.",
        "MIDI key 21..108 or a name such as F5, C#4 or Bb3 (default 77)")
        ->option_text("N|NAME");
    App.add_flag("-q,--quiet", Options.Quiet, "Print no warnings, such as for characters that have no Morse code");
    App.add_flag("--json", Options.Json,
                 "Print the whole sequence as JSON; each note is [startTick, durationTicks, displayStart, sourceStart]");
    // The description gives the ranges, which DescribeAudioOptions asks FluidSynth for.
    AddParsedOption<std::int32_t>(
        App, "--sample-rate", ParseWholeNumber,
        [&Options](std::int32_t SampleRate) { Options.Audio.SampleRate = SampleRate; },
        "Give a whole number, such as 48000.", "")
        ->option_text("N");
    // A single frequency is marked by a high end of 0. "500-900" stores 500 and 900, while "700"
    // stores 700 and 0, and so does "700-700", as a range of no width is one pitch.
    AddParsedOption<TRange<double>>(
        App, "--tone", ParseDecimalRange,
        [&Options](const TRange<double>& Hz) {
            Options.Audio.ToneHz = Hz.Low;
            Options.Audio.ToneHighHz = Hz.Low == Hz.High ? 0 : Hz.High;
        },
        "Give a frequency in Hz, such as 700, or a range, such as 500-900.",
        "Audio files and live play on the built-in output sound a sine of this frequency in Hz, 100..4000 (default: "
        "the --note's pitch, F5 = 698.5 Hz); a range LOW-HIGH gives each word its own pitch in it")
        ->option_text("HZ|LOW-HIGH");
    // The limit of one dot depends on the speed, so this only reads the number.
    AddParsedOption<double>(
        App, "--rise", ParseDecimal, [&Options](double Ms) { Options.Audio.RiseMs = Ms; }, "Give a time in ms, such as 5.",
        "Rise and fall time of the tone's raised-cosine edges in ms, 1..20 and at most a dot (default 5); audio files and "
        "live play on the built-in output")
        ->option_text("MS");
    AddParsedOption<double>(
        App, "--volume", ParseDecimal, [&Options](double Db) { Options.Audio.VolumeDbfs = Db; },
        "Give a level in dBFS, such as -6.",
        "Peak level of the tone in dBFS, -60..0 (default -3); audio files and live play on the built-in output")
        ->option_text("DB");
    App.add_flag("--instrument", Options.Audio.Instrument,
                 "Audio files play the notes on a General MIDI instrument through FluidSynth, as music, instead of the "
                 "keyed tone");
    // Naming a SoundFont would be useless with the keyed tone, so the callback turns the
    // instrument on as well.
    App.add_option_function<std::string>(
           "--soundfont",
           [&Options](const std::string& File) {
               Options.Audio.SoundFont = File;
               Options.Audio.Instrument = true;
           },
           "The SoundFont for --instrument, which it implies (default: the system's General MIDI SoundFont)")
        ->option_text("FILE")
        ->check(NonEmptyFileName);
    // Only the number is kept here. Whether it also turns on the instrument depends on the
    // outputs, which CompleteOptions looks at after the parse.
    AddParsedOption<std::int32_t>(
        App, "--program", ParseWholeNumber, [&Options](std::int32_t Program) { Options.Program = Program; },
        "Give a whole number, such as 80.",
        "General MIDI program 0..127 of MIDI files and --instrument audio (default 80, square lead)")
        ->option_text("N");
    AddBandOptions(App, Options);
    // Needs Text and --input to exist, because every practice material excludes them.
    AddPracticeOptions(App, Options, Text);
    AddLivePlayOptions(App, Options.Live);
    // Must follow all encoding options, since it excludes whatever has been declared up to this
    // point.
    AddDecodeOptions(App, Options);
    // Comes last because it looks up --decode, --play and --loop by name, and so that --copy and
    // --history stay out of the list that AddDecodeOptions goes through.
    AddCopyOptions(App, Options);
}

} // namespace vossik
