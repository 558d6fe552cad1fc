// Tests of the sheet music writer: the score read back note by note against the sequence, spelling, titles, files.
#include "MorseEngine.h"
#include "MusicXmlWriter.h"
#include "ScratchFolderTest.h"
#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace vossik {
namespace {

namespace fs = std::filesystem;

// The text between the first Open and the next Close in Text, or nullopt.
std::optional<std::string_view> Between(std::string_view Text, std::string_view Open, std::string_view Close)
{
    // Gives nullopt only when Open is absent. When Close is absent, End is npos and substr cuts at
    // the end of Text, so the result is everything after Open. The view points into Text, which
    // must outlive it.
    const std::size_t Start = Text.find(Open);
    if (Start == std::string_view::npos)
        return std::nullopt;
    const std::size_t End = Text.find(Close, Start + Open.size());
    return Text.substr(Start + Open.size(), End - Start - Open.size());
}

// Every piece of Text from an Open to the next Close, without them.
std::vector<std::string_view> Blocks(std::string_view Text, std::string_view Open, std::string_view Close)
{
    std::vector<std::string_view> Found;
    // The search resumes one character after the last hit, so there is one block for each Open,
    // and counting the blocks counts the elements. The views borrow from Text, so the caller keeps
    // the score string alive while using them.
    for (std::size_t Start = Text.find(Open); Start != std::string_view::npos; Start = Text.find(Open, Start + 1)) {
        const std::size_t End = Text.find(Close, Start);
        Found.push_back(Text.substr(Start + Open.size(), End - Start - Open.size()));
    }
    return Found;
}

// One <note> element as the tests look at it.
struct TWrittenNote {
    // ReadNote fills this by position, so the order of the fields matters. MeasureRest implies
    // Rest, since both are found by the same opening "<rest".
    bool Rest, MeasureRest, TieStart, TieStop;
    // In ticks, 480 to a quarter note. It is -1 when the element has no duration, which the check
    // for a positive duration then reports.
    std::int32_t Duration;
    std::string Lyric;
};

// Works by plain substring search rather than parsing, so it relies on the exact spelling of the
// tags, including quotes and the closing slash. A mismatch between the two kinds of tie is
// reported here, but the note is still returned.
TWrittenNote ReadNote(std::string_view Note)
{
    const bool TieStart = Note.find("<tie type=\"start\"/>") != std::string_view::npos;
    const bool TieStop = Note.find("<tie type=\"stop\"/>") != std::string_view::npos;
    // The sounding tie and the drawn one always go together.
    EXPECT_EQ(Note.find("<tied type=\"start\"/>") != std::string_view::npos, TieStart) << Note;
    EXPECT_EQ(Note.find("<tied type=\"stop\"/>") != std::string_view::npos, TieStop) << Note;
    // "<rest" is searched without its end so that it matches both the plain rest and the
    // whole-measure one.
    return {Note.find("<rest") != std::string_view::npos, Note.find("<rest measure=\"yes\"/>") != std::string_view::npos,
            TieStart, TieStop, std::stoi(std::string(Between(Note, "<duration>", "</duration>").value_or("-1"))),
            std::string(Between(Note, "<text>", "</text>").value_or(""))};
}

// Reads the score back and checks it against the sequence it was written from: whole bars numbered from 1
// up to the bar of the last tone's end, a whole-measure rest only alone in its bar, ties that join, the
// tied notes sounding exactly the tones, and the lyrics under the first tone of each character.
void ExpectScoreOfSequence(const std::string& Xml, const TMorseSequence& Sequence, std::u16string_view Text,
                           std::int32_t BarTicks, const std::string& Name)
{
    // The opening text stops inside the attribute, so each block begins with the bar's number
    // followed by the rest of the tag. The loop below checks that prefix.
    const std::vector<std::string_view> Measures = Blocks(Xml, "<measure number=\"", "</measure>");
    // Taking the last note's end as the end of the music relies on the notes being in order of
    // time and not overlapping.
    const std::int64_t LastEnd = Sequence.Notes.empty() ? 0 : Sequence.Notes.back().StartTick + Sequence.Notes.back().DurationTicks;
    // Divides rounding up: with bars of 1920 ticks, an end at 1920 needs one bar and an end at
    // 1921 needs two. Without tones the score still has one bar. A failed ASSERT leaves only this
    // helper, so the calling test goes on with its next case.
    ASSERT_EQ(Measures.size(), std::max<std::int64_t>(1, (LastEnd + BarTicks - 1) / BarTicks)) << Name;

    std::vector<TMorseNote> Sounding;
    std::vector<std::pair<std::size_t, std::string>> Lyrics; // tone index, text
    // Lives outside the loop over bars because a tie may be opened by the last note of one bar and
    // closed by the first of the next.
    bool TieOpen = false;
    // Counts from the start of the score and is never reset, so it can be compared with StartTick,
    // while Filled starts again in each bar.
    std::int64_t Tick = 0;
    for (std::size_t Index = 0; Index < Measures.size(); ++Index) {
        ASSERT_TRUE(Measures[Index].starts_with(std::to_string(Index + 1) + "\">")) << Name;
        std::int32_t Filled = 0;
        const std::vector<std::string_view> Notes = Blocks(Measures[Index], "<note>", "</note>");
        for (const std::string_view Element : Notes) {
            const TWrittenNote Note = ReadNote(Element);
            ASSERT_GT(Note.Duration, 0) << Name;
            // Checks both directions: after a tie start the very next element must close it, even
            // across a bar line, and a tie stop without a start before it fails too. A rest in
            // between fails because it carries no stop.
            ASSERT_EQ(Note.TieStop, TieOpen) << Name << ", bar " << Index + 1;
            if (Note.MeasureRest) {
                EXPECT_TRUE(Notes.size() == 1 && Note.Duration == BarTicks) << Name << ", bar " << Index + 1;
            }
            // A tied continuation lengthens the last tone instead of adding one. A tone of 720
            // ticks written as 480 tied to 240 becomes a single entry of 720 again.
            if (!Note.Rest && Note.TieStop)
                Sounding.back().DurationTicks += Note.Duration;
            else if (!Note.Rest)
                Sounding.push_back({static_cast<std::int32_t>(Tick), Note.Duration, 0, 0});
            // The tone this lyric belongs to has just been appended, so its index is the size less
            // one.
            if (!Note.Lyric.empty())
                Lyrics.emplace_back(Sounding.size() - 1, Note.Lyric);
            // A lyric on a continuation would repeat the character under a tone that is already
            // sounding.
            EXPECT_TRUE(Note.Lyric.empty() || !Note.TieStop) << Name;
            TieOpen = Note.TieStart;
            Tick += Note.Duration;
            Filled += Note.Duration;
        }
        // Holds for the last bar as well, which has to be filled up with rests after the last
        // tone.
        EXPECT_EQ(Filled, BarTicks) << Name << ", bar " << Index + 1;
    }
    EXPECT_FALSE(TieOpen) << Name;

    // Must stop here on a difference, because the loop below uses one index for both lists.
    ASSERT_EQ(Sounding.size(), Sequence.Notes.size()) << Name;
    std::vector<std::pair<std::size_t, std::string>> ExpectedLyrics;
    for (std::size_t Index = 0; Index < Sounding.size(); ++Index) {
        const TMorseNote& Tone = Sequence.Notes[Index];
        EXPECT_EQ(Sounding[Index].StartTick, Tone.StartTick) << Name << ", tone " << Index;
        EXPECT_EQ(Sounding[Index].DurationTicks, Tone.DurationTicks) << Name << ", tone " << Index;
        // Tones of one character share its SourceStart, so a change marks a new character. In
        // "SOS" the lyrics fall on tones 0, 3 and 6. Comparing positions rather than letters keeps
        // doubled letters apart.
        if (Index == 0 || Sequence.Notes[Index - 1].SourceStart != Tone.SourceStart) {
            // The characters of these texts are ASCII or Cyrillic, two bytes in UTF-8.
            const char16_t Unit = Text[static_cast<std::size_t>(Tone.SourceStart)];
            // The two-byte form covers units from 0x80 to 0x7FF. For П, 0x041F, the bytes are 0xC0
            // | 0x10 = 0xD0 and 0x80 | 0x1F = 0x9F. A test text with characters beyond that range
            // would need a longer form here.
            ExpectedLyrics.emplace_back(Index, Unit < 0x80 ? std::string(1, static_cast<char>(Unit))
                                                           : std::string{static_cast<char>(0xC0 | (Unit >> 6)),
                                                                         static_cast<char>(0x80 | (Unit & 0x3F))});
        }
    }
    // Lyrics are compared as they stand in the XML, still escaped. The quotation mark is the only
    // character of these texts that is escaped; a text with & or < would need its own case here.
    for (auto& [Index, Lyric] : ExpectedLyrics)
        if (Lyric == "\"")
            Lyric = "&quot;";
    EXPECT_EQ(Lyrics, ExpectedLyrics) << Name;
}

// BPM comes last here, so that it can be left out, but second in TMorseSettings. Dot is the
// denominator of the dot's note value: 8 stands for 1/8, which is 240 ticks.
TMorseSettings Musical(std::int32_t Beats, std::int32_t Beat, std::int32_t Dot, bool Align, std::int32_t BPM = 120)
{
    return {TMorseMode::mmMusical, BPM, Beats, Beat, Dot, Align};
}

// Every kind of metre, each dot length, words on and off bar lines: tones cross bar lines and beats
// (in 1/16 a dash at dot 1/8 spans six bars), and the score still sounds the sequence.
TEST(MusicXmlWriter, EveryMetreAndDotSoundsTheSequence)
{
    // The quotation marks exercise escaping, the Cyrillic word the two-byte lyrics, and the line
    // break a separator other than a blank.
    const std::u16string Text = u"SOS \"Привет\", 73!\nParis";
    for (const auto& [Beats, Beat] : {std::pair{1, 16}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {6, 8}, {7, 16}, {9, 8},
                                      {12, 8}, {16, 2}, {16, 16}, {3, 8}}) {
        for (const std::int32_t Dot : {8, 16, 32}) {
            for (const bool Align : {true, false}) {
                const TMorseSettings Settings = Musical(Beats, Beat, Dot, Align);
                const TMorseSequence Sequence = BuildMorseSequence(Text, Settings);
                const std::string Name = std::to_string(Beats) + "/" + std::to_string(Beat) + ", dot 1/" +
                                         std::to_string(Dot) + (Align ? ", aligned" : "");
                // A whole note has 1920 ticks, so a 6/8 bar has 6 * 1920 / 8 = 1440 and a 1/16 bar
                // has 120. Multiplying before dividing keeps the result exact.
                ExpectScoreOfSequence(BuildMorseMusicXml(Sequence, Settings, 77, TNoteSpelling{false, {}}, Text), Sequence, Text,
                                      Beats * 1920 / Beat, Name);
            }
        }
    }
}

// Runs over many bars of an irregular metre with words not aligned, so an error that builds up
// from bar to bar would show as a shifted StartTick.
TEST(MusicXmlWriter, LongTextSoundsTheSequence)
{
    std::u16string Text;
    while (Text.size() < 20000)
        Text += u"The quick brown fox jumps over the lazy dog. Съешь же ещё этих мягких французских булок! ";
    // A 7/8 bar is 7 * 1920 / 8 = 1680 ticks, the length passed to the check below.
    const TMorseSettings Settings = Musical(7, 8, 16, false);
    const TMorseSequence Sequence = BuildMorseSequence(Text, Settings);
    const std::string Xml = BuildMorseMusicXml(Sequence, Settings, 60, TNoteSpelling{false, {}}, Text);
    ExpectScoreOfSequence(Xml, Sequence, Text, 1680, "long text");
    // The title is cut after 60 characters, here in the middle of a word. The count is in
    // characters and not bytes, since each Cyrillic letter takes two bytes in the file.
    EXPECT_NE(Xml.find("<work-title>The quick brown fox jumps over the lazy dog. Съешь же ещё эт</work-title>"),
              std::string::npos);
}

// The whole document of a short score: E and T in 2/4 at dot 1/8 on B flat. E's rest shows beat 2;
// T starts bar 2 as a dotted quarter, each bar's first note carries the flat.
TEST(MusicXmlWriter, ShortScoreIsTheKnownDocument)
{
    // A bar is 960 ticks. E sounds for 240 and is followed by rests of 240 and 480, which fill bar
    // 1; T sounds for 720 and a rest of 240 fills bar 2.
    const TMorseSettings Settings = Musical(2, 4, 8, true, 90);
    const TMorseSequence Sequence = BuildMorseSequence(u"ET", Settings);
    // Dotted decides both the duration and the dot: a quarter of 480 with a dot is 720, and the
    // undotted note is an eighth of 240.
    const auto Note = [](const char* Type, bool Dotted, const char* Lyric) {
        return std::string("      <note>\n        <pitch>\n          <step>B</step>\n          <alter>-1</alter>\n"
                           "          <octave>4</octave>\n        </pitch>\n        <duration>") +
               (Dotted ? "720" : "240") + "</duration>\n        <voice>1</voice>\n        <type>" + Type +
               "</type>\n" + (Dotted ? "        <dot/>\n" : "") +
               "        <accidental>flat</accidental>\n        <lyric number=\"1\">\n          <syllabic>single</syllabic>\n"
               "          <text>" + Lyric + "</text>\n        </lyric>\n      </note>\n";
    };
    const auto Rest = [](int Ticks, const char* Type) {
        return "      <note>\n        <rest/>\n        <duration>" + std::to_string(Ticks) +
               "</duration>\n        <voice>1</voice>\n        <type>" + Type + "</type>\n      </note>\n";
    };
    // Compared character by character, so a change in indentation or in the order of elements
    // fails this test too. The key signature has no flats, which is why the notes must show the
    // accidental themselves.
    const std::string Expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
        "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
        "<score-partwise version=\"4.0\">\n"
        "  <work>\n    <work-title>ET</work-title>\n  </work>\n"
        "  <identification>\n    <encoding>\n      <software>Vossik</software>\n    </encoding>\n  </identification>\n"
        "  <part-list>\n    <score-part id=\"P1\">\n      <part-name>Morse</part-name>\n"
        "      <score-instrument id=\"P1-I1\">\n        <instrument-name>Lead 1 (square)</instrument-name>\n"
        "      </score-instrument>\n      <midi-instrument id=\"P1-I1\">\n        <midi-channel>1</midi-channel>\n"
        "        <midi-program>81</midi-program>\n      </midi-instrument>\n    </score-part>\n  </part-list>\n"
        "  <part id=\"P1\">\n"
        "    <measure number=\"1\">\n"
        "      <attributes>\n        <divisions>480</divisions>\n        <key>\n          <fifths>0</fifths>\n        </key>\n"
        "        <time>\n          <beats>2</beats>\n          <beat-type>4</beat-type>\n        </time>\n"
        "        <clef>\n          <sign>G</sign>\n          <line>2</line>\n        </clef>\n      </attributes>\n"
        "      <direction placement=\"above\">\n        <direction-type>\n          <metronome>\n"
        "            <beat-unit>quarter</beat-unit>\n            <per-minute>90</per-minute>\n"
        "          </metronome>\n        </direction-type>\n        <sound tempo=\"90\"/>\n      </direction>\n" +
        Note("eighth", false, "E") + Rest(240, "eighth") + Rest(480, "quarter") +
        "    </measure>\n    <measure number=\"2\">\n" + Note("quarter", true, "T") + Rest(240, "eighth") +
        "    </measure>\n  </part>\n</score-partwise>\n";
    // Key 70 can be written as A sharp or B flat; the first field of the spelling chooses the
    // flat.
    EXPECT_EQ(BuildMorseMusicXml(Sequence, Settings, 70, TNoteSpelling{true, {}}, u"ET"), Expected);
}

TEST(MusicXmlWriter, PitchIsSpelledAsNamed)
{
    struct TCase {
        std::uint8_t Key;
        TNoteSpelling Spelling;
        // A fragment with the writer's own line breaks and indentation. It contains "alter" only
        // for an altered pitch, and the accidental checks below rely on that.
        const char* Pitch; // step, alter and octave as written
        const char* Clef;
    };
    const TNoteSpelling Sharp{false, {}}, Flat{true, {}};
    // A name keeps its letter and octave: B#3 sounds C4, Cb4 sounds B3.
    const auto Named = [](char Step, int Alter, int Octave) { return TNoteSpelling{false, TPitchName{Step, Alter, Octave}}; };
    // Without a name, the octave is Key / 12 - 1: 61 gives 4, and 12 gives 0. The clef follows the
    // written octave, not the sounding key: key 60 gets the G clef as C4 but the F clef as B#3,
    // and key 59 gets the G clef as Cb4.
    const TCase Cases[] = {
        {60, Named('B', 1, 3), "<step>B</step>\n          <alter>1</alter>\n          <octave>3</octave>", "<sign>F</sign>"},
        {59, Named('C', -1, 4), "<step>C</step>\n          <alter>-1</alter>\n          <octave>4</octave>", "<sign>G</sign>"},
        {65, Named('E', 1, 4), "<step>E</step>\n          <alter>1</alter>\n          <octave>4</octave>", "<sign>G</sign>"},
        {77, Named('F', 0, 5), "<step>F</step>\n          <octave>5</octave>", "<sign>G</sign>"},
        {60, Sharp, "<step>C</step>\n          <octave>4</octave>", "<sign>G</sign>\n          <line>2</line>"},
        {59, Sharp, "<step>B</step>\n          <octave>3</octave>", "<sign>F</sign>\n          <line>4</line>"},
        {61, Sharp, "<step>C</step>\n          <alter>1</alter>\n          <octave>4</octave>", "<sign>G</sign>"},
        {61, Flat, "<step>D</step>\n          <alter>-1</alter>\n          <octave>4</octave>", "<sign>G</sign>"},
        {58, Flat, "<step>B</step>\n          <alter>-1</alter>\n          <octave>3</octave>", "<sign>F</sign>"},
        {77, Flat, "<step>F</step>\n          <octave>5</octave>", "<sign>G</sign>"},
        {21, Sharp, "<step>A</step>\n          <octave>0</octave>", "<sign>F</sign>"},
        {108, Sharp, "<step>C</step>\n          <octave>8</octave>", "<sign>G</sign>"},
        {12, Sharp, "<step>C</step>\n          <octave>0</octave>", "<sign>F</sign>"},
        {127, Sharp, "<step>G</step>\n          <octave>9</octave>", "<sign>G</sign>"},
    };
    const TMorseSettings Settings = Musical(4, 4, 16, true);
    // S and O in one bar, then a dash of O tied over the bar line, then more notes in bar 2.
    const TMorseSequence Sequence = BuildMorseSequence(u"SOSO", Settings);
    // A name must sound its key.
    EXPECT_THROW(BuildMorseMusicXml(Sequence, Settings, 61, Named('B', 1, 3), u"SOSO"), EArgumentException);
    for (const TCase& Case : Cases) {
        const std::string Xml = BuildMorseMusicXml(Sequence, Settings, Case.Key, Case.Spelling, u"SOSO");
        const std::string Name = std::to_string(Case.Key) + (Case.Spelling.Named ? " named" : Case.Spelling.WithFlat ? " flat" : "");
        EXPECT_NE(Xml.find(Case.Pitch), std::string::npos) << Name;
        EXPECT_NE(Xml.find(Case.Clef), std::string::npos) << Name;
        // An altered key shows its accidental once a bar, on the bar's first note struck there.
        const std::size_t Accidentals = Blocks(Xml, "<accidental>", "</accidental>").size();
        std::size_t BarsWithStruckNotes = 0;
        for (const std::string_view Measure : Blocks(Xml, "<measure number=\"", "</measure>")) {
            for (const std::string_view Note : Blocks(Measure, "<note>", "</note>")) {
                // Rests have no pitch, and a tied continuation is not struck again, so neither
                // counts as the bar's first note.
                if (Note.find("<rest") != std::string_view::npos || Note.find("<tie type=\"stop\"/>") != std::string_view::npos)
                    continue;
                ++BarsWithStruckNotes;
                // An altered pitch must have its accidental on this note, and a natural one must
                // have none.
                EXPECT_EQ(Note.find("<accidental>") != std::string_view::npos, std::string_view(Case.Pitch).find("alter") != std::string_view::npos) << Name;
                break;
            }
        }
        // The loop has shown an accidental on the first struck note of each such bar. An equal
        // total then proves there are no others, neither on later notes of a bar nor on tied
        // continuations.
        EXPECT_EQ(Accidentals, std::string_view(Case.Pitch).find("alter") != std::string_view::npos ? BarsWithStruckNotes : 0) << Name;
    }
}

// The cases cover skipping blank lines, trimming, a tab turned into a space, XML escaping and the
// limit of 60 characters. With 59 letters before it, the emoji is the sixtieth character although
// it takes two UTF-16 units, so the E after it is cut.
TEST(MusicXmlWriter, TitleIsTheFirstLineThatIsNotBlank)
{
    const std::pair<std::u16string, const char*> Cases[] = {
        {u"SOS", "SOS"},
        {u"  \r\n\t\nHello world  \nSecond line", "Hello world"},
        {u"E\tT", "E T"},
        {u"Say \"<A & B>\"", "Say &quot;&lt;A &amp; B&gt;&quot;"},
        {u"Привет, мир!", "Привет, мир!"},
        {std::u16string(70, u'E'), "EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE"},
        // A character outside the first plane counts once, and a lone surrogate cannot be written.
        {std::u16string(59, u'E') + u"\U0001F600E", "EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE\U0001F600"},
        {u"E \xD800 T", "E \uFFFD T"},
    };
    const TMorseSettings Settings = Musical(4, 4, 16, true);
    for (const auto& [Text, Title] : Cases) {
        const std::string Xml = BuildMorseMusicXml(BuildMorseSequence(Text, Settings), Settings, 77, TNoteSpelling{false, {}}, Text);
        // Between returns an optional, so a score without a title fails the comparison instead of
        // matching an empty one.
        EXPECT_EQ(Between(Xml, "<work-title>", "</work-title>"), Title);
    }
    const std::u16string Blank = u" \t\r\n";
    // With nothing but blanks there is no title, and the whole work element is left out rather
    // than written empty.
    EXPECT_EQ(BuildMorseMusicXml(TMorseSequence{{}, u"", 0, 0, 500000, 4, 4}, Settings, 77, TNoteSpelling{false, {}}, Blank).find("<work>"),
              std::string::npos);
}

// The plus sign has no Morse code, so the sequence has no notes. The score is still valid: one 6/8
// bar of 6 * 1920 / 8 = 1440 ticks.
TEST(MusicXmlWriter, SequenceWithoutTonesIsOneBarOfRest)
{
    const TMorseSettings Settings = Musical(6, 8, 16, true);
    const std::string Xml = BuildMorseMusicXml(BuildMorseSequence(u"+", Settings), Settings, 77, TNoteSpelling{false, {}}, u"+");
    const std::vector<std::string_view> Measures = Blocks(Xml, "<measure number=\"", "</measure>");
    ASSERT_EQ(Measures.size(), 1u);
    EXPECT_EQ(Blocks(Measures[0], "<note>", "</note>").size(), 1u);
    EXPECT_NE(Measures[0].find("<rest measure=\"yes\"/>\n        <duration>1440</duration>"), std::string_view::npos);
}

TEST(MusicXmlWriter, RejectsWhatIsNoMusicalSequence)
{
    const TMorseSettings Settings = Musical(4, 4, 16, true);
    const TMorseSequence Good = BuildMorseSequence(u"SOS", Settings);
    EXPECT_NO_THROW(CheckMorseMusicXml(Good, Settings, 77, u"SOS"));
    // The sequence is a good one, so this shows that the mode is taken from the settings passed
    // along with it.
    EXPECT_THROW(CheckMorseMusicXml(Good, DefaultMorseSettings(), 77, u"SOS"), EArgumentException);
    // Caught by hand because the wording of the message is checked as well as its type.
    try {
        BuildMorseMusicXml(BuildMorseSequence(u"SOS"), DefaultMorseSettings(), 77, TNoteSpelling{false, {}}, u"SOS");
        FAIL() << "Morse mode written";
    } catch (const EArgumentException& Error) {
        EXPECT_STREQ(Error.what(), "Sheet music needs Musical mode.");
    }
    struct TCase {
        const char* Name;
        std::vector<TMorseNote> Notes;
        std::uint8_t Beats, Beat, Key;
        const char* Text;
    };
    // Each case breaks one rule. In Overlap the first tone ends at 360 but the second starts at
    // 240. In CharacterBeyondText the position 1 is already past the single character of "E". Keys
    // 11 and 128 lie just outside the accepted range of 12 to 127.
    const TCase Cases[] = {
        {"MorseTicks", {{0, 64, 0, 0}}, 4, 4, 77, "E"},
        {"Overlap", {{0, 360, 0, 0}, {240, 120, 1, 0}}, 4, 4, 77, "E"},
        {"NegativeStart", {{-60, 120, 0, 0}}, 4, 4, 77, "E"},
        {"NoLength", {{0, 0, 0, 0}}, 4, 4, 77, "E"},
        {"CharacterBeyondText", {{0, 120, 0, 1}}, 4, 4, 77, "E"},
        {"Denominator", {{0, 120, 0, 0}}, 4, 5, 77, "E"},
        {"Numerator", {{0, 120, 0, 0}}, 0, 4, 77, "E"},
        {"KeyBelowOctaveZero", {{0, 120, 0, 0}}, 4, 4, 11, "E"},
        {"KeyAbove127", {{0, 120, 0, 0}}, 4, 4, 128, "E"},
    };
    for (const TCase& Case : Cases) {
        // Starts from a valid sequence, and the settings stay valid too, so the error can come
        // only from the fields replaced here. The metre is therefore checked in the sequence
        // itself.
        TMorseSequence Sequence = Good;
        Sequence.Notes = Case.Notes;
        Sequence.BeatsPerBar = Case.Beats;
        Sequence.BeatDenominator = Case.Beat;
        EXPECT_THROW(BuildMorseMusicXml(Sequence, Settings, Case.Key, TNoteSpelling{false, {}}, std::u16string_view(u"E")), ERangeError)
            << Case.Name;
        // The check without writing must refuse the same input with the same exception type as the
        // writer.
        EXPECT_THROW(CheckMorseMusicXml(Sequence, Settings, Case.Key, std::u16string_view(u"E")), ERangeError) << Case.Name;
    }
}

using MusicXmlFileTest = testing::TScratchFolderTest;

// Binary mode keeps the bytes of an archive unchanged. A file that cannot be opened reads as an
// empty string, which then fails the comparison.
std::string ReadFile(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), {}};
}

// The plain file holds the document; the compressed one is a zip archive that unzip reads back, its
// uncompressed media type first as MusicXML asks.
TEST_F(MusicXmlFileTest, PlainAndCompressedFilesHoldTheScore)
{
    const TMorseSettings Settings = Musical(6, 8, 16, true);
    const TMorseSequence Sequence = BuildMorseSequence(u"Hello, мир", Settings);
    const std::string Score = BuildMorseMusicXml(Sequence, Settings, 77, TNoteSpelling{false, {}}, u"Hello, мир");
    // The file must equal the built document byte for byte, so saving adds nothing, not even a
    // byte order mark.
    SaveMorseMusicXml(Dir / "hello.musicxml", TScoreFormat::sfPlain, Sequence, Settings, 77, TNoteSpelling{false, {}}, u"Hello, мир");
    EXPECT_EQ(ReadFile(Dir / "hello.musicxml"), Score);

    const fs::path Mxl = Dir / "hello.MXL";
    SaveMorseMusicXml(Mxl, TScoreFormat::sfCompressed, Sequence, Settings, 77, TNoteSpelling{false, {}}, u"Hello, мир");
    const std::string Archive = ReadFile(Mxl);
    // The repetitive XML shrinks well, so this size shows that the score entry is really
    // compressed and not just stored.
    EXPECT_LT(Archive.size(), Score.size() / 10);
    EXPECT_EQ(Archive.substr(0, 4), "PK\x03\x04");
    // Bytes 8 and 9 of a zip local header hold the compression method, 0 for stored. The length is
    // given because the string would otherwise end at its first zero byte.
    EXPECT_EQ(Archive.substr(8, 2), std::string("\0\0", 2)); // stored
    // The fixed part of the header is 30 bytes, followed by the 8 of the name and the 34 of the
    // content. Finding them side by side also shows that no extra field lies between them.
    EXPECT_EQ(Archive.substr(30, 8 + 34), "mimetypeapplication/vnd.recordare.musicxml");
    const std::string Unzip = "unzip ";
    // Lists the names in archive order, so it checks the order of the entries too. Shell gives the
    // output and the exit status as a pair, and the test needs unzip on the machine.
    EXPECT_EQ(testing::Shell(Unzip + "-Z1 '" + Mxl.string() + "'"),
              std::make_pair(std::string("mimetype\nMETA-INF/container.xml\nscore.musicxml\n"), 0));
    EXPECT_EQ(testing::Shell(Unzip + "-tq '" + Mxl.string() + "'").second, 0); // every CRC right
    EXPECT_EQ(testing::Shell(Unzip + "-p '" + Mxl.string() + "' score.musicxml"), std::make_pair(Score, 0));
    // Readers find the score through this container entry, so its path must match the name of the
    // score in the archive.
    EXPECT_NE(testing::Shell(Unzip + "-p '" + Mxl.string() + "' META-INF/container.xml")
                  .first.find("<rootfile full-path=\"score.musicxml\" media-type=\"application/vnd.recordare.musicxml+xml\"/>"),
              std::string::npos);
}

TEST_F(MusicXmlFileTest, RejectedScoreLeavesTheOldFile)
{
    // The temporary stream is closed at the end of this statement, so the old content is on disk
    // before the save is tried.
    std::ofstream(Dir / "old.mxl") << "previous";
    // The default settings are not in Musical mode, so the score is refused.
    EXPECT_THROW(SaveMorseMusicXml(Dir / "old.mxl", TScoreFormat::sfCompressed, BuildMorseSequence(u"E"), DefaultMorseSettings(), 77, TNoteSpelling{false, {}}, u"E"),
                 EArgumentException);
    EXPECT_EQ(ReadFile(Dir / "old.mxl"), "previous");
    // The folder must hold nothing else, so a refused save may not leave a partial or temporary
    // file behind.
    EXPECT_EQ(Listing(), std::set<std::string>{"old.mxl"});
}

} // namespace
} // namespace vossik
