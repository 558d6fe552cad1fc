// The vossik-cli command: options, conversion of text to Morse code, JSON and MIDI file output.
#include "CliApp.h"

#include "FileError.h"
#include "LivePlay.h"
#include "NoteName.h"
#include "Utf8.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>

namespace vossik {

namespace {

std::string ReadFileBytes(const std::string& FileName)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> File(std::fopen(FileName.c_str(), "rb"), &std::fclose);
    if (!File)
        ThrowFileError("read", FileName, errno);
    std::string Bytes;
    char Buffer[65536];
    std::size_t Read;
    while ((Read = std::fread(Buffer, 1, sizeof Buffer, File.get())) > 0)
        Bytes.append(Buffer, Read);
    if (std::ferror(File.get()))
        ThrowFileError("read", FileName, errno);
    return Bytes;
}

std::string ReadSourceBytes(const TCliOptions& Options, std::istream& In)
{
    if (Options.Text)
        return *Options.Text;
    if (!Options.InputFile.empty())
        return ReadFileBytes(Options.InputFile);
    std::string Bytes{std::istreambuf_iterator<char>(In), {}};
    if (In.bad())
        throw Exception("Cannot read the standard input.");
    return Bytes;
}

// The same test as the window's: nothing but blanks, line breaks and control characters.
bool IsBlank(std::u16string_view Text)
{
    for (const char16_t Unit : Text)
        if (Unit > u' ')
            return false;
    return true;
}

TMorseSequence BuildSequence(std::u16string_view Text, const TMorseSettings& Settings)
{
    try {
        return BuildMorseSequence(Text, Settings);
    } catch (const EIntOverflow&) {
        throw Exception("The text is too long to encode.");
    }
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
    Lines.reserve(Display.size());
    for (const char16_t Unit : Display)
        if (Unit != u'\r')
            Lines += static_cast<char>(Unit);
    return Lines;
}

nlohmann::ordered_json SequenceJson(const TMorseSequence& Sequence)
{
    nlohmann::ordered_json Notes = nlohmann::ordered_json::array();
    for (const TMorseNote& Note : Sequence.Notes)
        Notes.push_back({Note.StartTick, Note.DurationTicks, Note.DisplayStart, Note.SourceStart});
    return {
        {"display", DisplayBytes(Sequence.DisplayText)},
        {"notes", std::move(Notes)},
        {"totalTicks", Sequence.TotalTicks},
        {"loopTicks", Sequence.LoopTicks},
        {"tempoMicroseconds", Sequence.TempoMicroseconds},
        {"beatsPerBar", Sequence.BeatsPerBar},
        {"beatDenominator", Sequence.BeatDenominator},
    };
}

// "B/D" with two whole numbers; their ranges are the engine's to check.
bool ParseMeter(const std::string& Text, TMorseSettings& Settings)
{
    std::size_t Slash = Text.find('/');
    if (Slash == std::string::npos)
        return false;
    std::int32_t Beats, Beat;
    if (!CLI::detail::lexical_cast(Text.substr(0, Slash), Beats) || !CLI::detail::lexical_cast(Text.substr(Slash + 1), Beat))
        return false;
    Settings.BeatsPerBar = Beats;
    Settings.BeatDenominator = Beat;
    return true;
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
    App.description("Turns Latin or Russian text into Morse code and Standard MIDI Files.");
    App.footer("Exit status: 0 on success, 1 when the text, the settings or a file are rejected, 2 for a bad command line.");
    App.set_version_flag("--version", "vossik-cli " VOSSIK_VERSION);

    // An option text of one blank keeps the generated type and dependency notes out of the help.
    auto* Text = App.add_option("TEXT", Options.Text, "Text in UTF-8; without it, standard input is read")
                     ->option_text(" ");
    App.add_option("-i,--input", Options.InputFile, "Read the text from FILE")->option_text("FILE")->excludes(Text);
    App.add_option("-o,--output", Options.OutputFile, "Write a Standard MIDI File")->option_text("FILE.mid");

    auto* Musical = App.add_flag_callback("--musical", [&Settings] { Settings.Mode = TMorseMode::mmMusical; },
                                          "Musical mode (default: Morse mode, 18 WPM)");
    App.add_option("--bpm", Settings.BPM, "Quarter notes per minute, 20..300 (default 120)")
        ->option_text("N")
        ->needs(Musical);
    App.add_option_function<std::string>(
           "--meter",
           [&Settings](const std::string& Value) {
               if (!ParseMeter(Value, Settings))
                   throw CLI::ValidationError("--meter", "Write the time signature as B/D, such as 4/4 or 6/8.");
           },
           "Time signature (default 4/4)")
        ->option_text("B/D")
        ->needs(Musical);
    App.add_option("--dot", Settings.DotDenominator, "Dot length 1/N of a whole note: 8, 16 or 32 (default 32)")
        ->option_text("8|16|32")
        ->needs(Musical);
    App.add_flag_callback("--no-align", [&Settings] { Settings.AlignWordsToBars = false; },
                          "Do not start words on bar lines")
        ->option_text(" ")
        ->needs(Musical);
    App.add_option_function<std::string>(
           "--note",
           [&Options](const std::string& Value) {
               const std::optional<std::uint8_t> Key = ParseNote(Value);
               if (!Key)
                   throw CLI::ValidationError("--note", "Give a MIDI key from 21 to 108 or a note name from A0 to C8, "
                                                        "such as F5 or C#4.");
               Options.Note = *Key;
           },
           "MIDI key 21..108 or a name such as F5 (default 77)")
        ->option_text("N|NAME");
    App.add_flag("--json", Options.Json, "Print the whole sequence as JSON");
}

TMorseSequence RunConversion(const TCliOptions& Options, std::istream& In)
{
    const std::u16string Text = DecodeUtf8(ReadSourceBytes(Options, In));
    if (IsBlank(Text))
        throw Exception("Enter text to encode.");
    const TMorseSequence Sequence = BuildSequence(Text, Options.Settings);
    if (Sequence.Notes.empty())
        throw Exception("No supported characters. Use Latin or Russian letters, digits or punctuation.");
    if (!Options.OutputFile.empty())
        SaveMorseMidi(Options.OutputFile, Sequence, Options.Note);
    return Sequence;
}

void PrintSequence(const TCliOptions& Options, const TMorseSequence& Sequence, std::ostream& Out)
{
    Out << (Options.Json ? SequenceJson(Sequence).dump() : DisplayLines(Sequence.DisplayText)) << '\n';
    Out.flush();
    if (!Out)
        throw Exception("Cannot write to the standard output.");
}

int RunCli(int ArgCount, const char* const* Args, std::istream& In, std::ostream& Out, std::ostream& Err)
{
    CLI::App App{"", "vossik-cli"};
    TCliOptions Options;
    AddCliOptions(App, Options);
    TLivePlayOptions Play;
    AddLivePlayOptions(App, Play);
    try {
        App.parse(ArgCount, Args);
    } catch (const CLI::CallForHelp&) {
        Out << App.help();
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
        const TMorseSequence Sequence = RunConversion(Options, In);
        // Live play writes the code along as it sounds, so it is not printed before as well.
        if (!Play.Play || Options.Json)
            PrintSequence(Options, Sequence, Out);
        if (Play.Play)
            if (const int Signal = PlayLive(Sequence, Options.Note, Play, Out))
                return ExitSignalBase + Signal;
        return ExitOk;
    } catch (const std::exception& Error) {
        Err << OneLine(Error.what()) << '\n';
        return ExitFailure;
    }
}

} // namespace vossik
