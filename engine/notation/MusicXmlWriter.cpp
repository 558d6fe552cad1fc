// Writes a Musical-mode sequence as a MusicXML score: measures of tied notes and rests, the letters and the title.
#include "MusicXmlWriter.h"

#include "MxlContainer.h"
#include "NoteValues.h"
#include "SafeFileWriter.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace vossik {

namespace {

constexpr std::int32_t Grid = 60;            // every tick of a Musical-mode sequence is a multiple of a 32nd note
constexpr std::size_t MaxTitleCharacters = 60;

// The pitch of the key as named, or with flats or sharps for the black keys.
TPitchName SpellPitch(std::uint8_t Note, const TNoteSpelling& Spelling)
{
    if (Spelling.Named) {
        if (PitchKey(*Spelling.Named) != Note)
            throw EArgumentException("The note's name does not name its key.");
        return *Spelling.Named;
    }
    static constexpr char SharpSteps[] = "CCDDEFFGGAAB", FlatSteps[] = "CDDEEFGGAABB";
    static constexpr bool Black[] = {false, true, false, true, false, false, true, false, true, false, true, false};
    const int Semitone = Note % 12;
    const int Alter = Black[Semitone] ? (Spelling.WithFlat ? -1 : 1) : 0;
    return {(Spelling.WithFlat ? FlatSteps : SharpSteps)[Semitone], Alter, Note / 12 - 1};
}

// Appends Text as XML character data in UTF-8. A lone surrogate becomes U+FFFD, and a control character,
// which XML cannot hold, a space.
void AppendXmlText(std::string& Out, std::u16string_view Text)
{
    const auto Length = static_cast<std::int32_t>(Text.size());
    for (std::int32_t Index = 0; Index < Length;) {
        UChar32 Code;
        U16_NEXT(Text.data(), Index, Length, Code);
        if (U_IS_SURROGATE(Code) || Code == 0xFFFE || Code == 0xFFFF)
            Code = 0xFFFD;
        else if (Code < 0x20)
            Code = U' ';
        switch (Code) {
        case U'&': Out += "&amp;"; continue;
        case U'<': Out += "&lt;"; continue;
        case U'>': Out += "&gt;"; continue;
        case U'"': Out += "&quot;"; continue;
        default: break;
        }
        char Bytes[U8_MAX_LENGTH];
        std::int32_t Written = 0;
        U8_APPEND_UNSAFE(Bytes, Written, Code);
        Out.append(Bytes, static_cast<std::size_t>(Written));
    }
}

// The first line that is not blank, without its outer blanks, cut after 60 characters (a surrogate pair is one).
std::u16string_view ScoreTitle(std::u16string_view Text)
{
    const auto IsBlank = [](char16_t Unit) { return Unit <= u' '; };
    const auto IsLineBreak = [](char16_t Unit) { return Unit == u'\r' || Unit == u'\n'; };
    const auto First = std::find_if_not(Text.begin(), Text.end(), IsBlank);
    std::u16string_view Line(First, std::find_if(First, Text.end(), IsLineBreak));
    while (!Line.empty() && IsBlank(Line.back()))
        Line.remove_suffix(1);
    const auto Length = static_cast<std::int32_t>(Line.size());
    std::int32_t End = 0;
    for (std::size_t Characters = 0; End < Length && Characters < MaxTitleCharacters; ++Characters)
        U16_FWD_1(Line.data(), End, Length);
    return Line.substr(0, static_cast<std::size_t>(End));
}

// The document as it grows: the measures are opened and closed as the tones and rests reach their bar lines.
class TScoreWriter {
public:
    TScoreWriter(const TMetre& Metre, TPitchName Pitch) : FMetre(Metre), FPitch(Pitch) {}

    void WriteHeader(std::u16string_view Title, const TMorseSequence& Sequence, std::int32_t BPM);
    // Rests from Start to End.
    void WriteRests(std::int64_t Start, std::int64_t End) { WriteSpan(Start, End, nullptr); }
    // One tone from Start to End; Lyric is empty on all but the first tone of a character.
    void WriteTone(std::int64_t Start, std::int64_t End, std::u16string_view Lyric) { WriteSpan(Start, End, &Lyric); }
    std::string Finish();

private:
    // Rests when Lyric is null, otherwise one tone with that lyric (empty for none), cut at bar lines.
    void WriteSpan(std::int64_t Start, std::int64_t End, const std::u16string_view* Lyric);
    void WriteNote(const TNoteValue& Value, bool TieStop, bool TieStart, std::u16string_view Lyric);
    void WriteRest(const TNoteValue* Value);

    const TMetre& FMetre;
    const TPitchName FPitch;
    std::string FOut;
    bool FAccidentalShown = false; // in the open measure
    std::string FFirstMeasureHead;  // the attributes and tempo, written into the first measure
};

void TScoreWriter::WriteHeader(std::u16string_view Title, const TMorseSequence& Sequence, std::int32_t BPM)
{
    FOut += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
            "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
            "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
            "<score-partwise version=\"4.0\">\n";
    if (!Title.empty()) {
        FOut += "  <work>\n    <work-title>";
        AppendXmlText(FOut, Title);
        FOut += "</work-title>\n  </work>\n";
    }
    FOut += "  <identification>\n    <encoding>\n      <software>Vossik</software>\n    </encoding>\n  </identification>\n"
            "  <part-list>\n    <score-part id=\"P1\">\n      <part-name>Morse</part-name>\n"
            "      <score-instrument id=\"P1-I1\">\n        <instrument-name>Lead 1 (square)</instrument-name>\n"
            "      </score-instrument>\n      <midi-instrument id=\"P1-I1\">\n        <midi-channel>1</midi-channel>\n"
            "        <midi-program>" + std::to_string(MorseProgram + 1) + "</midi-program>\n" // MusicXML counts from 1
            "      </midi-instrument>\n    </score-part>\n  </part-list>\n  <part id=\"P1\">\n";
    const bool Bass = FPitch.Octave < 4; // below middle C
    FFirstMeasureHead = "      <attributes>\n        <divisions>" + std::to_string(MidiPPQ) + "</divisions>\n"
                        "        <key>\n          <fifths>0</fifths>\n        </key>\n"
                        "        <time>\n          <beats>" + std::to_string(Sequence.BeatsPerBar) + "</beats>\n"
                        "          <beat-type>" + std::to_string(Sequence.BeatDenominator) + "</beat-type>\n        </time>\n"
                        "        <clef>\n          <sign>" + (Bass ? "F" : "G") + "</sign>\n          <line>" +
                        (Bass ? "4" : "2") + "</line>\n        </clef>\n      </attributes>\n"
                        "      <direction placement=\"above\">\n        <direction-type>\n          <metronome>\n"
                        "            <beat-unit>quarter</beat-unit>\n            <per-minute>" + std::to_string(BPM) +
                        "</per-minute>\n          </metronome>\n        </direction-type>\n        <sound tempo=\"" +
                        std::to_string(BPM) + "\"/>\n      </direction>\n";
}

void TScoreWriter::WriteSpan(std::int64_t Start, std::int64_t End, const std::u16string_view* Lyric)
{
    const std::int64_t Bar = FMetre.BarTicks();
    for (std::int64_t Position = Start; Position < End;) {
        const std::int64_t BarStart = Position / Bar * Bar;
        if (Position == BarStart) {
            FOut += "    <measure number=\"" + std::to_string(BarStart / Bar + 1) + "\">\n";
            if (BarStart == 0)
                FOut += FFirstMeasureHead;
            FAccidentalShown = false;
        }
        const std::int64_t PieceEnd = std::min(End, BarStart + Bar);
        const auto From = static_cast<std::int32_t>(Position - BarStart), To = static_cast<std::int32_t>(PieceEnd - BarStart);
        if (Lyric == nullptr && From == 0 && To == Bar) {
            WriteRest(nullptr);
        } else {
            const std::vector<TNoteValue> Values = Lyric ? FMetre.NoteValues(From, To) : FMetre.RestValues(From, To);
            for (std::size_t Index = 0; Index < Values.size(); ++Index) {
                if (Lyric == nullptr) {
                    WriteRest(&Values[Index]);
                    continue;
                }
                const bool First = Position == Start && Index == 0, Last = PieceEnd == End && Index + 1 == Values.size();
                WriteNote(Values[Index], !First, !Last, First ? *Lyric : std::u16string_view());
            }
        }
        Position = PieceEnd;
        if (Position == BarStart + Bar)
            FOut += "    </measure>\n";
    }
}

void TScoreWriter::WriteNote(const TNoteValue& Value, bool TieStop, bool TieStart, std::u16string_view Lyric)
{
    FOut += "      <note>\n        <pitch>\n          <step>";
    FOut += FPitch.Step;
    FOut += "</step>\n";
    if (FPitch.Alter != 0)
        FOut += "          <alter>" + std::to_string(FPitch.Alter) + "</alter>\n";
    FOut += "          <octave>" + std::to_string(FPitch.Octave) + "</octave>\n        </pitch>\n";
    FOut += "        <duration>" + std::to_string(Value.Ticks) + "</duration>\n";
    if (TieStop)
        FOut += "        <tie type=\"stop\"/>\n";
    if (TieStart)
        FOut += "        <tie type=\"start\"/>\n";
    FOut += "        <voice>1</voice>\n        <type>" + std::string(Value.Type) + "</type>\n";
    if (Value.Dotted)
        FOut += "        <dot/>\n";
    // The key has no sharps or flats: the first struck note of a measure shows the accidental, which then
    // holds to the bar line; a note tied over from the bar before does not show it.
    if (FPitch.Alter != 0 && !TieStop && !FAccidentalShown) {
        FOut += FPitch.Alter > 0 ? "        <accidental>sharp</accidental>\n" : "        <accidental>flat</accidental>\n";
        FAccidentalShown = true;
    }
    if (TieStop || TieStart) {
        FOut += "        <notations>\n";
        if (TieStop)
            FOut += "          <tied type=\"stop\"/>\n";
        if (TieStart)
            FOut += "          <tied type=\"start\"/>\n";
        FOut += "        </notations>\n";
    }
    if (!Lyric.empty()) {
        FOut += "        <lyric number=\"1\">\n          <syllabic>single</syllabic>\n          <text>";
        AppendXmlText(FOut, Lyric);
        FOut += "</text>\n        </lyric>\n";
    }
    FOut += "      </note>\n";
}

// One rest of Value, or a whole-measure rest without one.
void TScoreWriter::WriteRest(const TNoteValue* Value)
{
    if (Value == nullptr) {
        FOut += "      <note>\n        <rest measure=\"yes\"/>\n        <duration>" + std::to_string(FMetre.BarTicks()) +
                "</duration>\n        <voice>1</voice>\n      </note>\n";
        return;
    }
    FOut += "      <note>\n        <rest/>\n        <duration>" + std::to_string(Value->Ticks) +
            "</duration>\n        <voice>1</voice>\n        <type>" + Value->Type + "</type>\n";
    if (Value->Dotted)
        FOut += "        <dot/>\n";
    FOut += "      </note>\n";
}

std::string TScoreWriter::Finish()
{
    FOut += "  </part>\n</score-partwise>\n";
    return std::move(FOut);
}

// The end tick of each tone, after checking that the tones are what a Musical-mode build gives: in order,
// apart, on the grid of 32nd notes, each with its character in Text.
std::vector<std::int64_t> CheckedToneEnds(const TMorseSequence& Sequence, std::u16string_view Text)
{
    std::vector<std::int64_t> Ends;
    Ends.reserve(Sequence.Notes.size());
    std::int64_t PreviousEnd = 0;
    for (const TMorseNote& Tone : Sequence.Notes) {
        if (Tone.StartTick < PreviousEnd || Tone.DurationTicks <= 0 || Tone.StartTick % Grid != 0 ||
            Tone.DurationTicks % Grid != 0 || Tone.SourceStart < 0 || static_cast<std::size_t>(Tone.SourceStart) >= Text.size())
            throw ERangeError("The sequence cannot be written as sheet music: its tones are not those of Musical mode.");
        PreviousEnd = std::int64_t{Tone.StartTick} + Tone.DurationTicks;
        Ends.push_back(PreviousEnd);
    }
    return Ends;
}

// Every check of what a score is written from; returns the end tick of each tone.
std::vector<std::int64_t> CheckedScoreInput(const TMorseSequence& Sequence, const TMorseSettings& Settings, std::uint8_t Note,
                                            std::u16string_view Text)
{
    if (Settings.Mode != TMorseMode::mmMusical)
        throw EArgumentException("Sheet music needs Musical mode.");
    // MusicXML's octaves start at 0, so the lowest octave of MIDI keys has no name.
    if (Note < 12 || Note > 127)
        throw ERangeError("The note of sheet music must be between C0 (12) and G9 (127).");
    TMetre{Sequence.BeatsPerBar, Sequence.BeatDenominator}; // throws for a time signature that no bar holds
    return CheckedToneEnds(Sequence, Text);
}

} // namespace

std::int64_t PitchKey(const TPitchName& Name)
{
    static constexpr int NaturalSemitones[] = {9, 11, 0, 2, 4, 5, 7}; // A to G above C
    if (Name.Step < 'A' || Name.Step > 'G')
        return -1;
    return (std::int64_t{Name.Octave} + 1) * 12 + NaturalSemitones[Name.Step - 'A'] + Name.Alter;
}

void CheckMorseMusicXml(const TMorseSequence& Sequence, const TMorseSettings& Settings, std::uint8_t Note,
                        std::u16string_view Text)
{
    CheckedScoreInput(Sequence, Settings, Note, Text);
}

std::string BuildMorseMusicXml(const TMorseSequence& Sequence, const TMorseSettings& Settings, std::uint8_t Note,
                               const TNoteSpelling& Spelling, std::u16string_view Text)
{
    const std::vector<std::int64_t> Ends = CheckedScoreInput(Sequence, Settings, Note, Text);
    const TMetre Metre(Sequence.BeatsPerBar, Sequence.BeatDenominator);

    TScoreWriter Writer(Metre, SpellPitch(Note, Spelling));
    Writer.WriteHeader(ScoreTitle(Text), Sequence, Settings.BPM);
    std::int64_t Position = 0;
    for (std::size_t Index = 0; Index < Sequence.Notes.size(); ++Index) {
        const TMorseNote& Tone = Sequence.Notes[Index];
        const bool FirstOfCharacter = Index == 0 || Sequence.Notes[Index - 1].SourceStart != Tone.SourceStart;
        Writer.WriteRests(Position, Tone.StartTick);
        Writer.WriteTone(Tone.StartTick, Ends[Index],
                         FirstOfCharacter ? Text.substr(static_cast<std::size_t>(Tone.SourceStart), 1) : std::u16string_view());
        Position = Ends[Index];
    }
    // The last measure is filled with rests; a score without tones is one bar of rest.
    const std::int64_t Bar = Metre.BarTicks();
    Writer.WriteRests(Position, std::max<std::int64_t>(1, (Position + Bar - 1) / Bar) * Bar);
    return Writer.Finish();
}

std::string BuildMorseMusicXmlFile(TScoreFormat Format, const TMorseSequence& Sequence, const TMorseSettings& Settings,
                                   std::uint8_t Note, const TNoteSpelling& Spelling, std::u16string_view Text)
{
    std::string Score = BuildMorseMusicXml(Sequence, Settings, Note, Spelling, Text);
    return Format == TScoreFormat::sfCompressed ? BuildMxlContainer(Score) : Score;
}

void SaveMorseMusicXml(const std::filesystem::path& FileName, TScoreFormat Format, const TMorseSequence& Sequence,
                       const TMorseSettings& Settings, std::uint8_t Note, const TNoteSpelling& Spelling, std::u16string_view Text)
{
    SaveFileContents(FileName, {BuildMorseMusicXmlFile(Format, Sequence, Settings, Note, Spelling, Text)});
}

} // namespace vossik
