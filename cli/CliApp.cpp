// The vossik-cli command: options, conversion of text to Morse code and back, JSON, MIDI and audio file output.
#include "CliApp.h"

#include "LivePlay.h"
#include "NoteName.h"
#include "OptionValues.h"
#include "OutputFiles.h"
#include "TextDecoding.h"
#include "TextSource.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <limits>
#include <ostream>

namespace vossik {

namespace {

// Adds an option whose value Parse turns into a number for Store. A value that does not parse makes
// the command line bad; whether the number is in range is checked later, with the settings.
template <typename TValue>
CLI::Option* AddParsedOption(CLI::App& App, const std::string& Name, std::optional<TValue> (*Parse)(std::string_view),
                             std::function<void(const TValue&)> Store, std::string Hint, std::string Description)
{
    return App.add_option_function<std::string>(
        Name,
        [Name, Parse, Store = std::move(Store), Hint = std::move(Hint)](const std::string& Text) {
            const std::optional<TValue> Value = Parse(Text);
            if (!Value)
                throw CLI::ValidationError(Name, Hint);
            Store(*Value);
        },
        std::move(Description));
}

// An empty file name is a mistake in the command line, never the current folder or a standard stream.
const CLI::Validator NonEmptyFileName(
    [](const std::string& Name) { return Name.empty() ? std::string("The file name is empty.") : std::string(); }, "");

// The same test as the window's: nothing but blanks, line breaks and control characters.
bool IsBlank(std::u16string_view Text)
{
    for (const char16_t Unit : Text)
        if (Unit > u' ')
            return false;
    return true;
}

std::uint8_t CheckedNote(std::int32_t Note)
{
    if (Note < LowestNote || Note > HighestNote)
        throw Exception("The note must be a MIDI key from 21 to 108 (A0 to C8).");
    return static_cast<std::uint8_t>(Note);
}

std::uint8_t CheckedProgram(std::int32_t Program)
{
    if (Program < 0 || Program > 127)
        throw Exception("The program must be a General MIDI program from 0 to 127.");
    return static_cast<std::uint8_t>(Program);
}

// The display holds only dots, dashes, spaces, solidus, CR and LF, so each unit is one ASCII byte.
std::string DisplayBytes(const std::u16string& Display)
{
    return std::string(Display.begin(), Display.end());
}

// The display as a terminal shows it: each CR LF becomes one newline.
std::string DisplayLines(const std::u16string& Display)
{
    std::string Lines;
    Lines.reserve(Display.size() + 1);
    for (const char16_t Unit : Display)
        if (Unit != u'\r')
            Lines += static_cast<char>(Unit);
    return Lines + '\n';
}

// Notes stay plain arrays, in the order the help gives, so scripts can rely on it.
std::string SequenceJson(const TMorseSequence& Sequence)
{
    nlohmann::ordered_json Notes = nlohmann::ordered_json::array();
    for (const TMorseNote& Note : Sequence.Notes)
        Notes.push_back({Note.StartTick, Note.DurationTicks, Note.DisplayStart, Note.SourceStart});
    const nlohmann::ordered_json Json = {
        {"display", DisplayBytes(Sequence.DisplayText)},
        {"notes", std::move(Notes)},
        {"totalTicks", Sequence.TotalTicks},
        {"loopTicks", Sequence.LoopTicks},
        {"tempoMicroseconds", Sequence.TempoMicroseconds},
        {"beatsPerBar", Sequence.BeatsPerBar},
        {"beatDenominator", Sequence.BeatDenominator},
    };
    return Json.dump() + '\n';
}

// How many options and arguments the command line gave.
std::size_t CountGiven(const CLI::App& App)
{
    std::size_t Count = 0;
    for (const CLI::Option* Option : App.get_options())
        Count += Option->count();
    return Count;
}

std::size_t CountStandardOutputFiles(const TCliOptions& Options)
{
    return static_cast<std::size_t>(std::count(Options.OutputFiles.begin(), Options.OutputFiles.end(), StandardStreamName));
}

// Options that parse on their own but not together make a bad command line.
void CheckCombination(const CLI::App& App, const TCliOptions& Options, const TLivePlayOptions& Play)
{
    if (Play.ListsOutputs() && CountGiven(App) > 1)
        throw CLI::ValidationError("--midi-output list only lists the outputs; give it no other option or text.");
    if (CountStandardOutputFiles(Options) > 1)
        throw CLI::ValidationError("-o - writes the MIDI file to standard output, which holds only one; give it once.");
    if (Options.Json && CountStandardOutputFiles(Options) > 0)
        throw CLI::ValidationError("--json and -o - both write to standard output; choose one.");
    const bool WritesAudio = std::any_of(Options.OutputFiles.begin(), Options.OutputFiles.end(), IsAudioFileName);
    for (const char* AudioOption : {"--sample-rate", "--soundfont", "--instrument", "--tone", "--rise", "--volume"})
        if (App.count(AudioOption) > 0 && !WritesAudio)
            throw CLI::ValidationError(std::string(AudioOption) +
                                       " is for audio files; give -o an audio file name, such as sos.flac.");
    for (const char* ToneOption : {"--tone", "--rise", "--volume"})
        if (App.count(ToneOption) > 0 && Options.Audio.Instrument)
            throw CLI::ValidationError(std::string(ToneOption) +
                                       " sets the keyed tone, which --instrument and --soundfont replace; choose one.");
    const bool WritesMidi = std::any_of(Options.OutputFiles.begin(), Options.OutputFiles.end(),
                                        [](const std::string& Name) { return !IsAudioFileName(Name); });
    if (App.count("--program") > 0 && !WritesMidi && !(WritesAudio && Options.Audio.Instrument))
        throw CLI::ValidationError("--program chooses the instrument of MIDI files and of --instrument audio; give -o "
                                   "such a file, such as sos.mid.");
}

// Standard output holds one thing: the MIDI file, the JSON, or else the code.
bool StandardOutputHoldsData(const TCliOptions& Options)
{
    return Options.Json || CountStandardOutputFiles(Options) > 0;
}

// At most this many of the characters left out are named in the warning.
constexpr std::size_t MaxUncodedShown = 20;

// The warning for characters that have no Morse code, or an empty string when there are none.
std::string UncodedWarning(std::u16string_view Text)
{
    const std::vector<std::u16string> Uncoded = UncodedCharacters(Text);
    if (Uncoded.empty())
        return {};
    std::string Listed;
    for (std::size_t I = 0; I < std::min(Uncoded.size(), MaxUncodedShown); ++I)
        Listed += " " + EncodeUtf8(Uncoded[I]);
    const std::string Count = std::to_string(Uncoded.size());
    return "Warning: " + Count + (Uncoded.size() == 1 ? " character has" : " characters have") +
           " no Morse code and became word gaps:" + Listed + (Uncoded.size() > MaxUncodedShown ? " ..." : "") + "\n";
}

// Spaced out, a long text may outlast what a sequence's ticks or a MIDI file's gaps can count.
Exception TooLongForSpeeds(const TCliOptions& Options, const TMorseSequence& Sequence)
{
    const double Hours = double(std::numeric_limits<std::int32_t>::max()) / MidiPPQ * Sequence.TempoMicroseconds / 3.6e9;
    return Exception("The text is too long for these speeds: spaced at " + std::to_string(*Options.FarnsworthWPM) +
                     " words per minute it would last longer than a MIDI file can hold at " +
                     std::to_string(Options.WPM) + " words per minute (" + std::to_string(static_cast<int>(Hours)) +
                     " hours, less for one long pause). Shorten the text or raise --farnsworth.");
}

// Builds the sequence of the text at the chosen speed, warning on Err of characters left out unless Quiet;
// throws Exception with a message for the user.
TMorseSequence Convert(const TCliOptions& Options, std::u16string_view Text, std::ostream& Err)
{
    if (IsBlank(Text))
        throw Exception("Enter text to encode.");
    TMorseSequence Sequence = BuildMorseSequence(Text, Options.Settings);
    if (Sequence.Notes.empty())
        throw Exception("No supported characters. Use Latin or Russian letters, digits or punctuation.");
    if (!Options.Quiet)
        Err << UncodedWarning(Text);
    if (Options.Settings.Mode == TMorseMode::mmMorse) {
        Sequence.TempoMicroseconds = MorseTempoForWPM(Options.WPM);
        if (Options.FarnsworthWPM) {
            try {
                Sequence = FarnsworthSpacing(Sequence, Options.WPM, *Options.FarnsworthWPM);
                BuildMorseMidi(Sequence, LowestNote);
            } catch (const ERangeError&) {
                throw TooLongForSpeeds(Options, Sequence);
            } catch (const EIntOverflow&) {
                throw TooLongForSpeeds(Options, Sequence);
            }
        }
    }
    return Sequence;
}

// Prints the text of the Morse code and reports each code it does not know; returns the exit status.
int Decode(const TCliOptions& Options, std::istream& In, std::ostream& Out, std::ostream& Err)
{
    const std::u16string Morse = ReadText(Options.Text, Options.InputFile, In, DecodeLimit);
    if (IsBlank(Morse))
        throw Exception("Enter Morse code to decode.");
    const TDecodedMorse Decoded = DecodeMorse(Morse, Options.Alphabet);
    WriteStandardOutput(Out, EncodeUtf8(Decoded.Text) + '\n');
    for (const TUnknownMorseCode& Unknown : Decoded.Unknown)
        Err << UnknownMorseCodeMessage(Unknown) << '\n';
    return Decoded.Unknown.empty() ? ExitOk : ExitFailure;
}

std::optional<TMorseAlphabet> ParseAlphabet(std::string_view Name)
{
    if (Name == "latin")
        return TMorseAlphabet::maLatin;
    if (Name == "russian")
        return TMorseAlphabet::maRussian;
    return std::nullopt;
}

// Decoding takes the text and --alphabet; every option declared before is for encoding and cannot go with it.
void AddDecodeOptions(CLI::App& App, TCliOptions& Options)
{
    const std::vector<CLI::Option*> Declared = App.get_options();
    auto* Decode = App.add_flag("--decode", Options.Decode,
                                "Read Morse code (. and -, a space between letters, / or more spaces between words) "
                                "and print its text");
    AddParsedOption<TMorseAlphabet>(
        App, "--alphabet", ParseAlphabet, [&Options](TMorseAlphabet Alphabet) { Options.Alphabet = Alphabet; },
        "Give latin or russian.", "With --decode: the letters for codes that both alphabets have (default latin)")
        ->option_text("latin|russian")
        ->needs(Decode);
    for (CLI::Option* Option : Declared) {
        if (Option->check_name("TEXT") || Option->check_name("--input") || Option->check_name("--help") ||
            Option->check_name("--version"))
            continue;
        Decode->excludes(Option);
        // An option text of one blank keeps the generated lists of what excludes what out of the help.
        if (Option->get_option_text().empty())
            Option->option_text(" ");
    }
    Decode->option_text(" ");
}

// The audio file types come from libsndfile and the instrument's sample rates from FluidSynth, asked only when
// the help is shown.
void DescribeAudioOptions(CLI::App& App)
{
    std::string Types;
    for (const std::string& Extension : AudioFileExtensions())
        Types += (Types.empty() ? "." : ", .") + Extension;
    App.get_option("--output")
        ->description("Write a file of the type its extension names: .mid (or none) for a Standard MIDI File, "
                      ".musicxml or .mxl (compressed) for sheet music in Musical mode, or audio: " + Types +
                      ". - is standard output, which then holds only the MIDI file. May be given more than once");
    const auto [MinRate, MaxRate] = AudioSampleRateRange();
    const auto [MinInstrumentRate, MaxInstrumentRate] = AudioSampleRateRange(true);
    std::string OpusRates;
    for (const std::int32_t Rate : OpusSampleRates())
        OpusRates += (OpusRates.empty() ? "" : ", ") + std::to_string(Rate);
    App.get_option("--sample-rate")
        ->description("Sample rate of audio files in Hz, " + std::to_string(MinRate) + ".." + std::to_string(MaxRate) +
                      ", with --instrument " + std::to_string(MinInstrumentRate) + ".." + std::to_string(MaxInstrumentRate) +
                      " (default 44100; .opus takes " + OpusRates + ", default 48000)");
}

// Error messages are printed as one line whatever they contain.
std::string OneLine(std::string Message)
{
    for (char& Ch : Message)
        if (Ch == '\n' || Ch == '\r')
            Ch = ' ';
    return Message;
}

} // namespace

void AddCliOptions(CLI::App& App, TCliOptions& Options)
{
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
               "\n"
               "Exit status: 0 on success, 1 when the text, a setting or a file is rejected, 2 for a bad command line.");
    App.set_version_flag("--version", "vossik-cli " VOSSIK_VERSION);

    // An option text of one blank keeps the generated type and dependency notes out of the help.
    auto* Text = App.add_option("TEXT", Options.Text, "Text in UTF-8; without it, standard input is read")
                     ->option_text(" ");
    App.add_option("-i,--input", Options.InputFile,
                   "Read the text from FILE (- for standard input): UTF-8, or UTF-16 with a byte order mark")
        ->option_text("FILE")
        ->check(NonEmptyFileName)
        ->excludes(Text);
    // The description names the audio types, which DescribeAudioOptions asks libsndfile for.
    App.add_option("-o,--output", Options.OutputFiles)
        ->option_text("FILE")
        ->check(NonEmptyFileName)
        ->allow_extra_args(false);

    auto* Musical = App.add_flag_callback("--musical", [&Settings] { Settings.Mode = TMorseMode::mmMusical; },
                                          "Musical mode (default: Morse mode)");
    AddParsedOption<std::int32_t>(
        App, "--wpm", ParseWholeNumber, [&Options](std::int32_t WPM) { Options.WPM = WPM; },
        "Give a whole number, such as 20.", "Morse speed in words per minute, 5..60 (default 18)")
        ->option_text("N")
        ->excludes(Musical);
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
            Settings.BeatsPerBar = Meter.BeatsPerBar;
            Settings.BeatDenominator = Meter.BeatDenominator;
        },
        "Write the time signature as B/D, such as 4/4 or 6/8.", "Time signature (default 4/4)")
        ->option_text("B/D")
        ->needs(Musical);
    AddParsedOption<std::int32_t>(
        App, "--dot", ParseDotLength, [&Settings](std::int32_t Dot) { Settings.DotDenominator = Dot; },
        "Give the dot length as 8, 16 or 32, or as 1/8, 1/16 or 1/32.",
        "Dot length 1/N of a whole note: 8, 16 or 32, or 1/8, 1/16 or 1/32 (default 32)")
        ->option_text("N")
        ->needs(Musical);
    App.add_flag_callback("--no-align", [&Settings] { Settings.AlignWordsToBars = false; },
                          "Do not start words on bar lines")
        ->option_text(" ")
        ->needs(Musical);
    AddParsedOption<TNoteChoice>(
        App, "--note", ParseNote,
        [&Options](const TNoteChoice& Choice) {
            Options.Note = Choice.Key;
            Options.NoteNameWithFlat = Choice.Flat;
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
    AddParsedOption<double>(
        App, "--tone", ParseDecimal, [&Options](double Hz) { Options.Audio.ToneHz = Hz; }, "Give a frequency in Hz, such as 700.",
        "Audio files sound a sine of this frequency in Hz, 100..4000 (default: the --note's pitch, F5 = 698.5 Hz)")
        ->option_text("HZ");
    AddParsedOption<double>(
        App, "--rise", ParseDecimal, [&Options](double Ms) { Options.Audio.RiseMs = Ms; }, "Give a time in ms, such as 5.",
        "Rise and fall time of the tone's raised-cosine edges in ms, 1..20 and at most a dot (default 5)")
        ->option_text("MS");
    AddParsedOption<double>(
        App, "--volume", ParseDecimal, [&Options](double Db) { Options.Audio.VolumeDbfs = Db; },
        "Give a level in dBFS, such as -6.", "Peak level of the tone in dBFS, -60..0 (default -3)")
        ->option_text("DB");
    App.add_flag("--instrument", Options.Audio.Instrument,
                 "Audio files play the notes on a General MIDI instrument through FluidSynth, as music, instead of the "
                 "keyed tone");
    App.add_option_function<std::string>(
           "--soundfont",
           [&Options](const std::string& File) {
               Options.Audio.SoundFont = File;
               Options.Audio.Instrument = true;
           },
           "The SoundFont for --instrument, which it implies (default: the system's General MIDI SoundFont)")
        ->option_text("FILE")
        ->check(NonEmptyFileName);
    AddParsedOption<std::int32_t>(
        App, "--program", ParseWholeNumber, [&Options](std::int32_t Program) { Options.Program = Program; },
        "Give a whole number, such as 80.",
        "General MIDI program 0..127 of MIDI files and --instrument audio (default 80, square lead)")
        ->option_text("N");
}

int RunCli(int ArgCount, const char* const* Args, std::istream& In, std::ostream& Out, std::ostream& Err,
           TTerminals Terminals)
{
    CLI::App App{"", "vossik-cli"};
    TCliOptions Options;
    AddCliOptions(App, Options);
    TLivePlayOptions Play;
    AddLivePlayOptions(App, Play);
    AddDecodeOptions(App, Options);
    try {
        App.parse(ArgCount, Args);
        CheckCombination(App, Options, Play);
    } catch (const CLI::CallForHelp&) {
        DescribeAudioOptions(App);
        Out << WrapHelp(App.help(), Terminals.Columns);
        return ExitOk;
    } catch (const CLI::CallForVersion& Version) {
        Out << Version.what() << '\n';
        return ExitOk;
    } catch (const CLI::ParseError& Error) {
        Err << OneLine(Error.what()) << '\n';
        return ExitUsage;
    }
    try {
        if (ListOutputsIfAsked(Play, Out))
            return ExitOk;
        if (Options.Decode)
            return Decode(Options, In, Out, Err);
        const std::uint8_t Note = CheckedNote(Options.Note);
        Options.Audio.Program = CheckedProgram(Options.Program);
        // Refused before the text is read, so nothing waits for input that would be thrown away.
        if (CountStandardOutputFiles(Options) > 0 && Terminals.Out)
            throw Exception("Standard output is a terminal, which cannot take a MIDI file. Redirect it to a file "
                            "or a pipe, or give -o a file name.");
        // Morse-mode tones have no note values to write.
        if (Options.Settings.Mode != TMorseMode::mmMusical &&
            std::any_of(Options.OutputFiles.begin(), Options.OutputFiles.end(), IsMusicXmlFileName))
            throw Exception("Sheet music needs Musical mode (--musical).");
        const std::u16string Text = ReadText(Options.Text, Options.InputFile, In, EncodeLimit);
        const TMorseSequence Sequence = Convert(Options, Text, Err);
        const TOutputSource Source{Sequence, Options.Settings, Text, Note, Options.NoteNameWithFlat};
        CheckOutputFiles(Options.OutputFiles, Source, Options.Audio);
        if (const int Signal = WriteOutputFiles(Options.OutputFiles, Source, Options.Audio, Out, Err, Terminals.Err))
            return ExitSignalBase + Signal;
        if (Options.Json)
            WriteStandardOutput(Out, SequenceJson(Sequence));
        // Live play writes the code along as it sounds, so it is not printed before as well.
        else if (!Play.Play && !StandardOutputHoldsData(Options))
            WriteStandardOutput(Out, DisplayLines(Sequence.DisplayText));
        if (Play.Play)
            if (const int Signal = PlayLive(Sequence, Note, Play, StandardOutputHoldsData(Options) ? Err : Out))
                return ExitSignalBase + Signal;
        return ExitOk;
    } catch (const std::exception& Error) {
        Err << OneLine(Error.what()) << '\n';
        return ExitFailure;
    }
}

} // namespace vossik
