// vossik-cli's conversion: the sequence at the chosen speed, then files, JSON or code, and live play.
#include "ConvertCommand.h"

#include "NoteName.h"
#include "OutputFiles.h"
#include "PlayCommand.h"
#include "PracticeText.h"
#include "TextDecoding.h"
#include "TextSource.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <ostream>

namespace vossik {

namespace {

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

// What -o - writes, as the refusal of a terminal names it.
std::string StandardOutputProduct(const TCliOptions& Options)
{
    for (const TOutputTarget& Target : Options.Outputs)
        if (Target.Name == StandardStreamName)
            switch (Target.Type.Kind) {
            case TOutputKind::okAudio:
                return "an audio file";
            case TOutputKind::okScore:
                return "sheet music";
            default:
                break;
            }
    return "a MIDI file";
}

// Standard output holds one thing: the MIDI file, the JSON, or else the code.
bool StandardOutputHoldsData(const TCliOptions& Options)
{
    return Options.Json || CountStandardOutputs(Options) > 0;
}

// At most this many of the characters left out are named in the warning.
constexpr std::size_t MaxUncodedShown = 20;

// The warning for characters that have no Morse code, or an empty string when there are none.
std::string UncodedWarning(std::u16string_view Text, bool Prosigns)
{
    const std::vector<std::u16string> Uncoded = UncodedCharacters(Text, Prosigns);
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
Exception TooLongForSpeeds(const TCliOptions& Options, std::uint32_t TempoMicroseconds)
{
    const double Hours = double(std::numeric_limits<std::int32_t>::max()) / MidiPPQ * TempoMicroseconds / 3.6e9;
    return Exception("The text is too long for these speeds: spaced at " + std::to_string(*Options.FarnsworthWPM) +
                     " words per minute it would last longer than a MIDI file can hold at " +
                     std::to_string(Options.WPM) + " words per minute (" + std::to_string(static_cast<int>(Hours)) +
                     " hours, less for one long pause). Shorten the text or raise --farnsworth.");
}

} // namespace

std::uint8_t CheckedNote(std::int32_t Note)
{
    if (Note < LowestNote || Note > HighestNote)
        throw Exception("The note must be a MIDI key from 21 to 108 (A0 to C8).");
    return static_cast<std::uint8_t>(Note);
}

TMorseSequence BuildCliSequence(const TCliOptions& Options, std::u16string_view Text, std::ostream& Err)
{
    if (IsBlankText(Text))
        throw Exception("Enter text to encode.");
    TMorseSequence Sequence;
    if (Options.Settings.Mode == TMorseMode::mmMorse) {
        try {
            Sequence = TimedMorseSequence(Text, Options.Settings, CliTiming(Options));
            if (Options.FarnsworthWPM)
                BuildMorseMidi(Sequence, LowestNote);
        } catch (const ERangeError&) {
            if (!Options.FarnsworthWPM)
                throw;
            throw TooLongForSpeeds(Options, MorseTempoForWPM(Options.WPM));
        } catch (const EIntOverflow&) {
            if (!Options.FarnsworthWPM)
                throw;
            throw TooLongForSpeeds(Options, MorseTempoForWPM(Options.WPM));
        }
    } else {
        Sequence = BuildMorseSequence(Text, Options.Settings);
    }
    if (Sequence.Notes.empty())
        throw Exception("No supported characters. Use Latin or Russian letters, digits or punctuation.");
    if (!Options.Quiet)
        Err << UncodedWarning(Text, Options.Settings.Prosigns);
    return Sequence;
}

int RunConvert(TCliOptions& Options, std::istream& In, std::ostream& Out, std::ostream& Err, TTerminals Terminals)
{
    const std::uint8_t Note = CheckedNote(Options.Note);
    Options.Audio.Program = CheckedProgram(Options.Program);
    // Refused before the text is read, so nothing waits for input that would be thrown away.
    if (CountStandardOutputs(Options) > 0 && Terminals.Out)
        throw Exception("Standard output is a terminal, which cannot take " + StandardOutputProduct(Options) +
                        ". Redirect it to a file or a pipe, or give -o a file name.");
    if (UsesPracticeHistory(Options.Practice))
        ApplyPracticeHistory(Options, ReadCopyHistoryReporting(Err));
    // One seed serves the practice text, the pitches and the band, each drawing from its own stream.
    const std::uint64_t Seed = Options.Practice.Seed ? *Options.Practice.Seed : NewSeed();
    const std::u16string Text = Options.Practice.Wanted()
                                    ? PracticeText(MakePracticeGroups(Options, Seed, CliTiming(Options), In))
                                    : ReadText(Options.Text, Options.InputFile, In, EncodeLimit);
    const TMorseSequence Sequence = BuildCliSequence(Options, Text, Err);
    Options.Audio = SeededAudio(Options, Note, Seed);
    const TOutputSource Source{Sequence, Options.Settings, Text, Note, Options.Spelling};
    CheckOutputFiles(Options.Outputs, Source, Options.Audio);
    if (const int Signal = WriteOutputFiles(Options.Outputs, Source, Options.Audio, Out, Err, Terminals.Err))
        return ExitSignalBase + Signal;
    if (Options.Json)
        WriteStandardOutput(Out, SequenceJson(Sequence));
    // Live play writes the code along as it sounds, so it is not printed before as well.
    else if (!Options.Live.Play && !StandardOutputHoldsData(Options))
        WriteStandardOutput(Out, DisplayLines(Sequence.DisplayText));
    if (Options.Live.Play)
        if (const int Signal = PlayLive(Sequence, Note, Options.Live, Options.Audio, StandardOutputHoldsData(Options) ? Err : Out))
            return ExitSignalBase + Signal;
    return ExitOk;
}

} // namespace vossik
