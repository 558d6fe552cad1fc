// Tests of the sequence builder: worked timings, case folding, separators, validation, overflow and invariants.
#include "MorseEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace vossik {

// Stands in vossik rather than in the unnamed namespace below, so that argument-dependent lookup
// finds it when std::vector and GoogleTest compare notes. It covers the four fields that the
// tables spell out.
inline bool operator==(const TMorseNote& A, const TMorseNote& B)
{
    return A.StartTick == B.StartTick && A.DurationTicks == B.DurationTicks && A.DisplayStart == B.DisplayStart &&
           A.SourceStart == B.SourceStart;
}

// GoogleTest finds this overload by argument-dependent lookup and prints notes in the same field
// order as the tables, so a failure can be compared with its row directly.
inline void PrintTo(const TMorseNote& Note, std::ostream* Out)
{
    *Out << '(' << Note.StartTick << ", " << Note.DurationTicks << ", " << Note.DisplayStart << ", "
         << Note.SourceStart << ')';
}

namespace {

// The initialiser is positional, so its order must follow the fields of TMorseSettings. Prosigns
// is not set here and keeps its default.
TMorseSettings Musical(std::int32_t BPM, std::int32_t Beats, std::int32_t Beat, std::int32_t Dot, bool Align)
{
    return {TMorseMode::mmMusical, BPM, Beats, Beat, Dot, Align};
}

// Cuts each UTF-16 unit down to a char, which loses nothing for display text, as that holds only
// dots, dashes, spaces, slashes and line breaks. It serves to make failure messages readable and
// does not suit source text with Cyrillic letters.
std::string Narrow(const std::u16string& Text)
{
    return std::string(Text.begin(), Text.end());
}

// Counts the runs of equal SourceStart, relying on notes being in source order with a character's
// tones side by side. The nine notes of "SOS" have sources 0, 1 and 2 and give 3; separators have
// no notes and do not count.
int SoundedCharacters(const TMorseSequence& Sequence)
{
    int Count = 0;
    for (std::size_t I = 0; I < Sequence.Notes.size(); ++I)
        Count += I == 0 || Sequence.Notes[I].SourceStart != Sequence.Notes[I - 1].SourceStart;
    return Count;
}

struct TWorkedExample {
    const char* Name;
    std::u16string Text;
    TMorseSettings Settings;
    std::u16string Display;
    // Each note reads start tick, duration, index of its symbol in Display, index of its character
    // in Text.
    std::vector<TMorseNote> Notes;
    // TotalTicks includes the silence after the last tone; LoopTicks is the length after which a
    // repeat starts, and is at least as long.
    std::int32_t TotalTicks, LoopTicks;
    std::uint32_t TempoMicroseconds;
};

// Must stay above the tables: objects in one source file are initialised in order of definition,
// and WorkedExamples copies this one.
const TMorseSettings Morse = DefaultMorseSettings();

// In Morse mode a dot is 64 ticks, a letter gap 192 and a word gap 448. In "SOS" the last dot ends
// at 1728: adding 192 gives the total of 1920, adding 448 the loop of 2176. In Musical mode a 1/16
// dot is 120 ticks, and alignment moves a word on to the next bar line. In the 6/8 row a bar is
// 1440 ticks; B ends at 2040 and its gap of 840 reaches 2880, already a bar line, so no further
// bar is added.
const TWorkedExample WorkedExamples[] = {
    {"SOS", u"SOS", Morse, u"... --- ...",
     {{0, 64, 0, 0}, {128, 64, 1, 0}, {256, 64, 2, 0}, {512, 192, 4, 1}, {768, 192, 5, 1}, {1024, 192, 6, 1},
      {1408, 64, 8, 2}, {1536, 64, 9, 2}, {1664, 64, 10, 2}},
     1920, 2176, 500000},
    {"WordGap", u"E T", Morse, u". / -", {{0, 64, 0, 0}, {512, 192, 4, 2}}, 896, 1152, 500000},
    {"CrLfIsOneBreak", u"A\r\nB", Morse, u".-\r\n-...",
     {{0, 64, 0, 0}, {128, 192, 1, 0}, {768, 192, 4, 3}, {1024, 64, 5, 3}, {1152, 64, 6, 3}, {1280, 64, 7, 3}},
     1536, 1792, 500000},
    {"LfCrIsTwoBreaks", u"E\n\rT", Morse, u".\r\n\r\n-", {{0, 64, 0, 0}, {960, 192, 5, 3}}, 1344, 1600, 500000},
    {"LeadingSpaces", u"  E", Morse, u".", {{896, 64, 0, 2}}, 1152, 1152, 500000},
    {"TrailingSpaces", u"E  ", Morse, u". / ", {{0, 64, 0, 0}}, 960, 960, 500000},
    {"SeparatorOnlyMorse", u"+", Morse, u"", {}, 448, 448, 500000},
    {"SeparatorOnlyMusical", u"+", Musical(120, 4, 4, 16, true), u"", {}, 0, 0, 500000},
    {"MusicalAligned", u"E T", Musical(120, 4, 4, 16, true), u". / -", {{0, 120, 0, 0}, {1920, 360, 4, 2}}, 2640,
     3840, 500000},
    {"MusicalUnaligned", u"E T", Musical(120, 4, 4, 16, false), u". / -", {{0, 120, 0, 0}, {960, 360, 4, 2}}, 1680,
     2160, 500000},
    {"MusicalSixEightGapEndsOnBarLine", u"AB CD", Musical(90, 6, 8, 16, true), u".- -... / -.-. -..",
     {{0, 120, 0, 0}, {240, 360, 1, 0}, {960, 360, 3, 1}, {1440, 120, 4, 1}, {1680, 120, 5, 1}, {1920, 120, 6, 1},
      {2880, 360, 10, 3}, {3360, 120, 11, 3}, {3600, 360, 12, 3}, {4080, 120, 13, 3}, {4560, 360, 15, 4},
      {5040, 120, 16, 4}, {5280, 120, 17, 4}},
     5760, 7200, 666666},
    {"MusicalLoopIsOneBar", u"E", Musical(120, 4, 4, 32, true), u".", {{0, 60, 0, 0}}, 240, 1920, 500000},
};

class WorkedExampleTest : public testing::TestWithParam<TWorkedExample> {};

TEST_P(WorkedExampleTest, BuildsExactly)
{
    const TWorkedExample& Example = GetParam();
    const TMorseSequence Sequence = BuildMorseSequence(Example.Text, Example.Settings);
    EXPECT_EQ(Narrow(Sequence.DisplayText), Narrow(Example.Display));
    // Compares order and count as well as values, so an additional or missing tone fails too.
    EXPECT_EQ(Sequence.Notes, Example.Notes);
    EXPECT_EQ(Sequence.TotalTicks, Example.TotalTicks);
    EXPECT_EQ(Sequence.LoopTicks, Example.LoopTicks);
    // Seven dots: 64 ticks each in Morse mode, the chosen note value in Musical mode.
    const bool Musical = Example.Settings.Mode == TMorseMode::mmMusical;
    // A 1/16 dot gives 7 x 120 = 840 ticks and a 1/32 dot 7 x 60 = 420, whether or not words are
    // aligned to bars.
    EXPECT_EQ(Sequence.WordGapTicks, 7 * (Musical ? 1920 / Example.Settings.DotDenominator : 64));
    EXPECT_EQ(Sequence.TempoMicroseconds, Example.TempoMicroseconds);
    // In Morse mode the sequence reports 4/4 whatever the settings say; in Musical mode it carries
    // the chosen signature.
    EXPECT_EQ(Sequence.BeatsPerBar, Example.Settings.Mode == TMorseMode::mmMusical ? Example.Settings.BeatsPerBar : 4);
    EXPECT_EQ(Sequence.BeatDenominator,
              Example.Settings.Mode == TMorseMode::mmMusical ? Example.Settings.BeatDenominator : 4);
}

INSTANTIATE_TEST_SUITE_P(SequenceBuilder, WorkedExampleTest, testing::ValuesIn(WorkedExamples),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(SequenceBuilder, DefaultsAreMorseModeAndTheShortFormUsesThem)
{
    const TMorseSettings Defaults = DefaultMorseSettings();
    EXPECT_EQ(Defaults.Mode, TMorseMode::mmMorse);
    EXPECT_EQ(Defaults.BPM, 120);
    EXPECT_EQ(Defaults.BeatsPerBar, 4);
    EXPECT_EQ(Defaults.BeatDenominator, 4);
    EXPECT_EQ(Defaults.DotDenominator, 32);
    EXPECT_TRUE(Defaults.AlignWordsToBars);

    // Mixes both alphabets, both cases, punctuation, a blank and digits, so the two forms are
    // compared over many kinds of input rather than on one word.
    const std::u16string Text = u"Hello, мир! 73";
    const TMorseSequence Short = BuildMorseSequence(Text), Long = BuildMorseSequence(Text, Defaults);
    EXPECT_EQ(Short.Notes, Long.Notes);
    EXPECT_EQ(Short.DisplayText, Long.DisplayText);
    EXPECT_EQ(Short.LoopTicks, Long.LoopTicks);
}

TEST(SequenceBuilder, LowerCaseBuildsLikeUpperCaseInBothAlphabets)
{
    const std::u16string Lower = u"the quick brown fox jumps over the lazy dog\r\n"
                                 u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
    const std::u16string Upper = u"THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG\r\n"
                                 u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
    // The second setting has bars of 3 x 480 = 1440 ticks, so folding is also checked where word
    // starts depend on the length of the words before them.
    for (const TMorseSettings& Settings : {Morse, Musical(120, 3, 4, 16, true)}) {
        const TMorseSequence A = BuildMorseSequence(Lower, Settings), B = BuildMorseSequence(Upper, Settings);
        EXPECT_EQ(A.Notes, B.Notes);
        EXPECT_EQ(A.DisplayText, B.DisplayText);
        EXPECT_EQ(A.TotalTicks, B.TotalTicks);
        EXPECT_EQ(SoundedCharacters(A), 35 + 33); // every letter of both alphabets sounds
    }
}


// Separator runs and line breaks: the display they leave and where the following letter starts.
struct TSeparatorCase {
    const char* Name;
    std::u16string Text;
    std::u16string Display;
    // Start of the last character's first tone, in Morse mode and in Musical 4/4 with 1/16 dots, unaligned.
    std::int32_t LastCharStartMorse, LastCharStartMusical;
};

// In Morse mode A ends at tick 320, so one separator puts B at 320 + 448 = 768, and each further
// one adds 448, giving 1216 for two. In Musical mode a run counts as a single word gap whatever
// its length: A ends at 600 and B starts at 600 + 840 = 1440. Leading separators take no time
// there, hence the 0 for "\nA". A run of blanks shows as one " / ", while each line break is
// shown, with CR LF counting as one.
const TSeparatorCase SeparatorCases[] = {
    {"PlusIsASpace", u"A+B", u".- / -...", 768, 1440},
    {"TwoSpacesDoubleTheMorsePause", u"A  B", u".- / -...", 1216, 1440},
    {"TabAndSpace", u"A\t B", u".- / -...", 1216, 1440},
    {"LoneCr", u"A\rB", u".-\r\n-...", 768, 1440},
    {"LoneLf", u"A\nB", u".-\r\n-...", 768, 1440},
    {"TwoCrLfPairs", u"A\r\n\r\nB", u".-\r\n\r\n-...", 1216, 1440},
    {"LfAtStartIsNotSkipped", u"\nA", u"\r\n.-", 448, 0},
    {"SpaceThenLineBreak", u"A \nB", u".- / \r\n-...", 1216, 1440},
    {"LowerCaseAroundCrLf", u"e\r\nt", u".\r\n-", 512, 960},
};

class SeparatorTest : public testing::TestWithParam<TSeparatorCase> {};

// The first tone of the text's last unit, which every case makes a letter.
const TMorseNote& LastCharFirstTone(const TMorseSequence& Sequence, std::size_t TextSize)
{
    // Notes are in source order, so the first match is the first tone of that character and its
    // start is where the character begins.
    const auto Found = std::find_if(Sequence.Notes.begin(), Sequence.Notes.end(), [&](const TMorseNote& Note) {
        return Note.SourceStart == static_cast<std::int32_t>(TextSize - 1);
    });
    // Throwing makes GoogleTest report a failed case, where dereferencing end() would be undefined
    // behaviour.
    if (Found == Sequence.Notes.end())
        throw std::logic_error("the last unit has no tone");
    // The reference points into Sequence.Notes, so the sequence passed in has to outlive its use.
    return *Found;
}

TEST_P(SeparatorTest, DisplayAndTiming)
{
    const TSeparatorCase& Case = GetParam();
    // This local hides the settings constant of the same name; the short call takes the default
    // settings, which are Morse mode.
    const TMorseSequence Morse = BuildMorseSequence(Case.Text);
    EXPECT_EQ(Narrow(Morse.DisplayText), Narrow(Case.Display));
    EXPECT_EQ(LastCharFirstTone(Morse, Case.Text.size()).StartTick, Case.LastCharStartMorse);

    const TMorseSequence Music = BuildMorseSequence(Case.Text, Musical(120, 4, 4, 16, false));
    // The mode changes the timing only, so both sequences must show the same text.
    EXPECT_EQ(Music.DisplayText, Morse.DisplayText);
    EXPECT_EQ(LastCharFirstTone(Music, Case.Text.size()).StartTick, Case.LastCharStartMusical);
}

INSTANTIATE_TEST_SUITE_P(SequenceBuilder, SeparatorTest, testing::ValuesIn(SeparatorCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(SequenceBuilder, EmptyTextAndSeparatorsOnlyHaveNoNotes)
{
    struct TCase {
        std::u16string Text;
        std::u16string Display;
        std::int32_t MorseTicks;
    };
    // Separators without any letter still take 448 ticks each in Morse mode. Blanks at the start
    // leave nothing in the display, but line breaks do: "\r\n\n" is one pair and one lone LF, so
    // two breaks.
    const TCase Cases[] = {{u"", u"", 0}, {u" \t", u"", 2 * 448}, {u"\r\n\n", u"\r\n\r\n", 2 * 448}, {u"  +", u"", 3 * 448}};
    for (const TCase& Case : Cases) {
        const TMorseSequence Morse = BuildMorseSequence(Case.Text);
        EXPECT_TRUE(Morse.Notes.empty());
        EXPECT_EQ(Morse.DisplayText, Case.Display);
        EXPECT_EQ(Morse.TotalTicks, Case.MorseTicks);
        EXPECT_EQ(Morse.LoopTicks, Case.MorseTicks);
        EXPECT_EQ(Morse.TempoMicroseconds, 500000u);

        // Without a note a Musical sequence has no length, even with alignment on, yet it still
        // carries the tempo, 60000000 / 60 = 1000000, and the 3/8 signature.
        const TMorseSequence Music = BuildMorseSequence(Case.Text, Musical(60, 3, 8, 8, true));
        EXPECT_TRUE(Music.Notes.empty());
        EXPECT_EQ(Music.TotalTicks, 0);
        EXPECT_EQ(Music.LoopTicks, 0);
        EXPECT_EQ(Music.TempoMicroseconds, 1000000u);
        EXPECT_EQ(Music.BeatsPerBar, 3);
        EXPECT_EQ(Music.BeatDenominator, 8);
    }
}

TEST(SequenceBuilder, SurrogatesAndControlCharactersAreSeparators)
{
    // An emoji is a surrogate pair: two separators, so the Morse pause is 4 + 7 dots.
    const TMorseSequence Pair = BuildMorseSequence(u"A\U0001F600B");
    EXPECT_EQ(Narrow(Pair.DisplayText), ".- / -...");
    EXPECT_EQ(Pair.Notes[2].StartTick, 512 + 256 + 448); // A's end plus its gap, then 4 + 7 dots
    // SourceStart counts UTF-16 units, not code points: A is 0, the pair takes 1 and 2, and B is
    // 3.
    EXPECT_EQ(Pair.Notes[2].SourceStart, 3);

    const std::u16string Lone{u'\xD800', u'E', u'\xDFFF', u'\0', u'\x1B', u'T'};
    const TMorseSequence Halves = BuildMorseSequence(Lone);
    EXPECT_EQ(Narrow(Halves.DisplayText), ". / -");
    EXPECT_EQ(Halves.Notes.size(), 2u);
}

TEST(SequenceBuilder, MusicalSettingsAreCheckedInOrder)
{
    struct TCase {
        TMorseSettings Settings;
        const char* Message;
    };
    // Several rows break more than one rule, and the expected message shows which check comes
    // first: BPM, then numerator, denominator and dot length. With 19, 0, 3 and 7 all wrong, BPM
    // is named; with 20, 0, 3 and 7, the numerator. The rows that get past a check with 20, 300, 1
    // or 16 also show that those limits are accepted.
    const TCase Cases[] = {
        {Musical(19, 0, 3, 7, true), "BPM must be between 20 and 300."},
        {Musical(301, 4, 4, 16, true), "BPM must be between 20 and 300."},
        {Musical(20, 0, 3, 7, true), "The time signature numerator must be between 1 and 16."},
        {Musical(300, 17, 4, 16, true), "The time signature numerator must be between 1 and 16."},
        {Musical(120, 16, 3, 7, true), "The time signature denominator must be 2, 4, 8 or 16."},
        {Musical(120, 1, 32, 16, true), "The time signature denominator must be 2, 4, 8 or 16."},
        {Musical(120, 4, 4, 4, true), "Dot length must be 1/8, 1/16 or 1/32."},
        {Musical(120, 4, 2, 64, false), "Dot length must be 1/8, 1/16 or 1/32."},
    };
    for (const TCase& Case : Cases) {
        try {
            BuildMorseSequence(u"SOS", Case.Settings);
            // Reached only when nothing was thrown. An exception of another type passes the
            // handler and fails the test through GoogleTest.
            ADD_FAILURE() << "no error, expected: " << Case.Message;
        } catch (const EArgumentException& Error) {
            EXPECT_STREQ(Error.what(), Case.Message);
        }
    }
}

TEST(SequenceBuilder, MorseModeIgnoresEveryOtherSetting)
{
    // These values would be rejected in Musical mode, and a BPM of 0 could not be divided by, so
    // the test fails if Morse mode starts to validate or use them.
    const TMorseSettings Wild{TMorseMode::mmMorse, 0, -5, 3, 0, false};
    // A mode value other than mmMusical is built as Morse mode, not refused.
    const TMorseSettings OtherMode{static_cast<TMorseMode>(7), 0, 0, 0, 0, true};
    for (const TMorseSettings& Settings : {Wild, OtherMode}) {
        const TMorseSequence Sequence = BuildMorseSequence(u"SOS", Settings);
        EXPECT_EQ(Sequence.Notes, BuildMorseSequence(u"SOS").Notes);
        EXPECT_EQ(Sequence.TempoMicroseconds, 500000u);
        EXPECT_EQ(Sequence.BeatsPerBar, 4);
        EXPECT_EQ(Sequence.BeatDenominator, 4);
    }
}

TEST(SequenceBuilder, TempoIsSixtyMillionDividedByBPM)
{
    // The division drops the fraction: 60000000 / 90 is 666666.67 and gives 666666, not 666667.
    const std::pair<std::int32_t, std::uint32_t> Cases[] = {{20, 3000000}, {90, 666666}, {120, 500000}, {300, 200000}};
    for (const auto& [BPM, Tempo] : Cases)
        EXPECT_EQ(BuildMorseSequence(u"E", Musical(BPM, 4, 4, 32, true)).TempoMicroseconds, Tempo) << BPM;
}

TEST(SequenceBuilder, TicksLeavingThirtyTwoBitsRaiseIntegerOverflow)
{
    // In 16/2 with word alignment every word takes a whole bar of 15360 ticks.
    std::u16string Words;
    // 140000 bars of 15360 ticks are 2150400000, just above the signed 32-bit limit of 2147483647.
    // The 139000 words below, two units each, take 2135040000 and still fit, so the pair brackets
    // the limit closely.
    for (int I = 0; I < 140000; ++I)
        Words += u"E ";
    EXPECT_THROW(BuildMorseSequence(Words, Musical(120, 16, 2, 8, true)), EIntOverflow);
    EXPECT_NO_THROW(BuildMorseSequence(Words.substr(0, 2 * 139000), Musical(120, 16, 2, 8, true)));

    // In Morse mode a zero takes 1408 ticks.
    const std::u16string Zeros(1600000, u'0');
    try {
        BuildMorseSequence(Zeros);
        ADD_FAILURE() << "no overflow";
    } catch (const EIntOverflow& Error) {
        EXPECT_STREQ(Error.what(), "Integer overflow");
    }
}

// The promise of MaxMorseTextLength, kept by the costliest texts: a one-letter word per bar, or
// nothing but the longest characters, at the longest dot and bar, and in Morse mode.
TEST(SequenceBuilder, TextsOfTheLimitBuildUnderAnySettings)
{
    const TMorseSettings Costliest = Musical(20, 16, 2, 8, true);
    // Zero and comma are equally long, 22 dots with their letter gap, which is 5280 ticks at this
    // dot. "E " instead spends a bar of 15360 ticks on two units. The lone blank costs nothing in
    // Musical mode but 448 ticks per unit in Morse mode.
    for (const std::u16string_view Pattern : {u"E ", u"0 ", u"0", u",", u" ", u"0\r\n"}) {
        std::u16string Text;
        while (Text.size() < static_cast<std::size_t>(MaxMorseTextLength))
            Text += Pattern;
        // The loop may overshoot by part of a pattern; resizing makes the text exactly as long as
        // the limit.
        Text.resize(MaxMorseTextLength);
        const std::string Shown(Pattern.begin(), Pattern.end());
        EXPECT_NO_THROW(BuildMorseSequence(Text, Costliest)) << '"' << Shown << '"';
        EXPECT_NO_THROW(BuildMorseSequence(Text)) << '"' << Shown << '"';
    }
}

// Checks the guarantees that the file writer, the player and the window rely on.
void ExpectInvariants(std::u16string_view Text, const TMorseSettings& Settings)
{
    const TMorseSequence Sequence = BuildMorseSequence(Text, Settings);
    const bool IsMusical = Settings.Mode == TMorseMode::mmMusical;
    // 1920 ticks are a whole note at 480 per quarter note, so a denominator of 8 gives 240 and 32
    // gives 60.
    const std::int32_t Dot = IsMusical ? 1920 / Settings.DotDenominator : 64;
    const auto& Notes = Sequence.Notes;
    const std::u16string& Display = Sequence.DisplayText;

    EXPECT_EQ(Display.find_first_not_of(u".- /\r\n"), std::u16string::npos);
    std::size_t Symbols = 0;
    for (const char16_t Ch : Display)
        Symbols += Ch == u'.' || Ch == u'-';
    // Each dot or dash on display has exactly one note, and the checks below tie each note to its
    // own symbol.
    EXPECT_EQ(Notes.size(), Symbols);

    for (std::size_t I = 0; I < Notes.size(); ++I) {
        const TMorseNote& Note = Notes[I];
        // ASSERT leaves this function at once, which keeps the indexing of Display below within
        // bounds. It works only in a function returning void and does not stop the calling test's
        // loop.
        ASSERT_GE(Note.DisplayStart, 0);
        ASSERT_LT(static_cast<std::size_t>(Note.DisplayStart), Display.size());
        ASSERT_GE(Note.SourceStart, 0);
        ASSERT_LT(static_cast<std::size_t>(Note.SourceStart), Text.size());
        ASSERT_TRUE(Note.DurationTicks == Dot || Note.DurationTicks == 3 * Dot);
        EXPECT_EQ(Display[Note.DisplayStart], Note.DurationTicks == Dot ? u'.' : u'-');
        if (I > 0) {
            const TMorseNote& Previous = Notes[I - 1];
            // At least one dot of silence separates neighbouring tones, so they neither overlap
            // nor touch.
            EXPECT_GE(Note.StartTick, Previous.StartTick + Previous.DurationTicks + Dot);
            EXPECT_GT(Note.DisplayStart, Previous.DisplayStart);
            // Equality is allowed because the tones of one character share their source, whereas
            // display positions must strictly increase.
            EXPECT_GE(Note.SourceStart, Previous.SourceStart);
        }
    }
    if (!Notes.empty()) {
        // The total includes at least the letter gap of three dots after the last tone.
        EXPECT_GE(Sequence.TotalTicks, Notes.back().StartTick + Notes.back().DurationTicks + 3 * Dot);
        if (IsMusical && Settings.AlignWordsToBars) {
            // With alignment a repeat starts on a bar line. In 7/16, for example, LoopTicks must
            // be a multiple of 7 x 120 = 840.
            EXPECT_EQ(Sequence.LoopTicks % (Settings.BeatsPerBar * 1920 / Settings.BeatDenominator), 0);
        }
    }
    EXPECT_GE(Sequence.LoopTicks, Sequence.TotalTicks);
    EXPECT_EQ(Sequence.TempoMicroseconds, IsMusical ? 60000000u / Settings.BPM : 500000u);
    EXPECT_EQ(Sequence.BeatsPerBar, IsMusical ? Settings.BeatsPerBar : 4);
    EXPECT_EQ(Sequence.BeatDenominator, IsMusical ? Settings.BeatDenominator : 4);
}

TEST(SequenceBuilder, InvariantsHoldAcrossTextsAndSettings)
{
    std::u16string EveryUnit;
    // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and never end the
    // loop. The text covers zero, control characters and all surrogate halves.
    for (char32_t Unit = 0; Unit <= 0xFFFF; ++Unit)
        EveryUnit += static_cast<char16_t>(Unit);
    const std::u16string Texts[] = {
        u"", u"E", u"SOS", u"  lead and trail  ", u"A+B=C & d_e", u"Привет, мир!\r\nHello (world) \"73\" @home",
        u"\n\r\r\n\nX\U0001F600Ё", u"...---... 0123456789 ?!:;-/'", EveryUnit,
    };
    // The bars here are 15360, 840 and 1440 ticks long, and the last entry turns alignment off, so
    // its loop is not checked against bar lines.
    const TMorseSettings SettingsList[] = {
        Morse,
        Musical(20, 16, 2, 8, true),
        Musical(300, 7, 16, 32, true),
        Musical(90, 6, 8, 16, true),
        Musical(137, 5, 4, 16, false),
    };
    for (const std::u16string& Text : Texts)
        for (const TMorseSettings& Settings : SettingsList)
            ExpectInvariants(Text, Settings);
}

// A prosign is one sign: its letters' tones follow one another a dot apart, as the elements of one
// character do, the display shows the joined code, and each tone keeps its letter as its source.
TEST(SequenceBuilder, ProsignsAreOneSignWithNoLetterGap)
{
    TMorseSettings Settings = DefaultMorseSettings();
    Settings.Prosigns = true;
    struct TCase {
        std::u16string Text, Display;
    };
    // Lower case works inside brackets too. Adjacent prosigns are separated by a letter gap, shown
    // as one blank. An unclosed bracket is an ordinary separator, and the letters after it are
    // sent singly.
    const TCase Cases[] = {
        {u"<AR>", u".-.-."},
        {u"73 <sk>", u"--... ...-- / ...-.-"},
        {u"<BT><KN>", u"-...- -.--."},
        {u"A=B", u".- -...- -..."}, // "=" is BT
        {u"<A R> <>", u".- / .-. / "}, // not prosigns: the brackets and the blank have no code
        {u"<AR", u".- .-."},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(Narrow(BuildMorseSequence(Case.Text, Settings).DisplayText), Narrow(Case.Display));

    // The bracket is unit 0, so A's two tones have source 1 and R's three have source 2, although
    // only one dot of silence lies between the letters.
    const TMorseSequence Sign = BuildMorseSequence(u"<AR>", Settings);
    // .-.-. : dot, dash, dot, dash, dot with one dot between them all, then the letter gap.
    EXPECT_EQ(Sign.Notes, (std::vector<TMorseNote>{{0, 64, 0, 1}, {128, 192, 1, 1}, {384, 64, 2, 2}, {512, 192, 3, 2}, {768, 64, 4, 2}}));
    EXPECT_EQ(Sign.TotalTicks, 768 + 64 + 192);
    // Farnsworth spacing stretches the gaps between signs, never the one inside a prosign.
    const TMorseSequence Spaced = FarnsworthSpacing(BuildMorseSequence(u"E <AR>", Settings), 20, 10);
    // Notes[2] is A's dash and Notes[3] R's first dot: the source letter changes here, but the gap
    // must stay at 64 ticks. An ordinary letter gap at 20 over 10 grows from 192 to 697.
    EXPECT_EQ(Spaced.Notes[3].StartTick - (Spaced.Notes[2].StartTick + Spaced.Notes[2].DurationTicks), 64);
    // Without the option, as in the window, angle brackets have no code.
    EXPECT_EQ(BuildMorseSequence(u"<AR>").DisplayText, u".- .-. / ");
    // The closed prosign uses up its brackets, so only the unclosed one is reported; the blank is
    // not reported either.
    EXPECT_EQ(UncodedCharacters(u"<AR> <A", true), std::vector<std::u16string>{u"<"});
    // Without the option both brackets and "=" have no code, and they are listed in order of
    // appearance.
    EXPECT_EQ(UncodedCharacters(u"<AR>="), (std::vector<std::u16string>{u"<", u">", u"="}));
}

} // namespace
} // namespace vossik
