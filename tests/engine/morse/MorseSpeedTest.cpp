// Tests of Morse speed: the tempo for a speed, its bytes in the MIDI file, and Farnsworth spacing's exact ticks.
#include "MorseEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

namespace vossik {
namespace {

using TNoteRow = std::array<std::int32_t, 4>; // start, duration, display start, source start

std::vector<TNoteRow> Rows(const TMorseSequence& Sequence)
{
    std::vector<TNoteRow> Result;
    for (const TMorseNote& Note : Sequence.Notes)
        Result.push_back({Note.StartTick, Note.DurationTicks, Note.DisplayStart, Note.SourceStart});
    return Result;
}

std::string ErrorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const EArgumentException& Error) {
        return Error.what();
    }
    return "no error";
}

TEST(MorseSpeed, TempoMakesADotLast1200OverWPMMilliseconds)
{
    const std::pair<std::int32_t, std::uint32_t> Cases[] = {
        {5, 1800000}, {7, 1285714}, {13, 692308}, {18, 500000}, {20, 450000}, {60, 150000}};
    for (const auto& [WPM, Tempo] : Cases)
        EXPECT_EQ(MorseTempoForWPM(WPM), Tempo) << WPM;
    for (const std::int32_t WPM : {4, 61, 0, -18})
        EXPECT_EQ(ErrorOf([&] { MorseTempoForWPM(WPM); }), "The Morse speed must be between 5 and 60 words per minute.")
            << WPM;
}

TEST(MorseSpeed, MidiFileCarriesTheTempo)
{
    TMorseSequence Sequence = BuildMorseSequence(u"E");
    const std::pair<std::int32_t, std::array<std::uint8_t, 3>> Cases[] = {
        {5, {0x1B, 0x77, 0x40}}, {18, {0x07, 0xA1, 0x20}}, {20, {0x06, 0xDD, 0xD0}}, {60, {0x02, 0x49, 0xF0}}};
    for (const auto& [WPM, Bytes] : Cases) {
        Sequence.TempoMicroseconds = MorseTempoForWPM(WPM);
        const std::string File = BuildMorseMidi(Sequence, 77);
        // The tempo event follows the 22 bytes of headers and its own delta and FF 51 03.
        ASSERT_EQ(File.substr(22, 4), std::string("\x00\xFF\x51\x03", 4));
        EXPECT_EQ((std::array<std::uint8_t, 3>{std::uint8_t(File[26]), std::uint8_t(File[27]), std::uint8_t(File[28])}), Bytes)
            << WPM;
    }
}

struct TFarnsworthCase {
    const char* Name;
    std::u16string Text;
    std::int32_t CharacterWPM, OverallWPM;
    std::vector<TNoteRow> Notes;
    std::int32_t TotalTicks, LoopTicks;
};

// Gap units gain 3200(c - s)/(19 s) ticks each: 3200/19 at 20/10, 32000/95 at 15/5.
const TFarnsworthCase FarnsworthCases[] = {
    {"ParisAtTwentyOverTen", u"PARIS ", 20, 10,
     {{0, 64, 0, 0}, {128, 192, 1, 0}, {384, 192, 2, 0}, {640, 64, 3, 0},
      {1401, 64, 5, 1}, {1529, 192, 6, 1},
      {2419, 64, 8, 2}, {2547, 192, 9, 2}, {2803, 64, 10, 2},
      {3564, 64, 12, 3}, {3692, 64, 13, 3},
      {4453, 64, 15, 4}, {4581, 64, 16, 4}, {4709, 64, 17, 4}},
     6400, 6400},
    {"ParisAtEqualSpeedsIsUnchanged", u"PARIS ", 20, 20,
     {{0, 64, 0, 0}, {128, 192, 1, 0}, {384, 192, 2, 0}, {640, 64, 3, 0},
      {896, 64, 5, 1}, {1024, 192, 6, 1},
      {1408, 64, 8, 2}, {1536, 192, 9, 2}, {1792, 64, 10, 2},
      {2048, 64, 12, 3}, {2176, 64, 13, 3},
      {2432, 64, 15, 4}, {2560, 64, 16, 4}, {2688, 64, 17, 4}},
     3200, 3200},
    {"WordGapAndLineBreak", u"E T\nI", 15, 5, {{0, 64, 0, 0}, {2870, 192, 4, 2}, {5868, 64, 7, 4}, {5996, 64, 8, 4}}, 7262,
     8866},
    {"SingleCharacter", u"E", 20, 10, {{0, 64, 0, 0}}, 761, 1691},
    {"LeadingSpaces", u"  E", 20, 10, {{3254, 64, 0, 2}}, 4015, 4015},
    {"SeparatorsOnly", u" \n", 20, 10, {}, 896 + 2358, 896 + 2358},
};

void PrintTo(const TFarnsworthCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class FarnsworthTest : public testing::TestWithParam<TFarnsworthCase> {};

TEST_P(FarnsworthTest, MovesNoteStartsOnly)
{
    const TFarnsworthCase& Case = GetParam();
    TMorseSequence Sequence = BuildMorseSequence(Case.Text);
    Sequence.TempoMicroseconds = MorseTempoForWPM(Case.CharacterWPM);
    const TMorseSequence Spaced = FarnsworthSpacing(Sequence, Case.CharacterWPM, Case.OverallWPM);
    EXPECT_EQ(Rows(Spaced), Case.Notes);
    EXPECT_EQ(Spaced.TotalTicks, Case.TotalTicks);
    EXPECT_EQ(Spaced.LoopTicks, Case.LoopTicks);
    // A word gap is seven gap units: 448 ticks and 7 x 3200(c - s)/(19 s) more, rounded once.
    const std::map<std::pair<int, int>, std::int32_t> WordGaps = {{{20, 20}, 448}, {{20, 10}, 448 + 1179}, {{15, 5}, 448 + 2358}};
    EXPECT_EQ(Spaced.WordGapTicks, WordGaps.at({Case.CharacterWPM, Case.OverallWPM}));
    EXPECT_EQ(Spaced.DisplayText, Sequence.DisplayText);
    EXPECT_EQ(Spaced.TempoMicroseconds, Sequence.TempoMicroseconds);
    EXPECT_EQ(Spaced.BeatsPerBar, 4);
    EXPECT_EQ(Spaced.BeatDenominator, 4);
}

INSTANTIATE_TEST_SUITE_P(MorseSpeed, FarnsworthTest, testing::ValuesIn(FarnsworthCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A standard word with its word gap lasts 60/s seconds at any character speed, to within the half tick
// that rounds the whole, however many words there are.
TEST(MorseSpeed, FarnsworthWordsRunAtTheOverallSpeed)
{
    const std::pair<std::int32_t, std::int32_t> Speeds[] = {{20, 10}, {18, 7}, {60, 5}, {25, 24}, {5, 5}, {13, 6}};
    for (const auto& [Character, Overall] : Speeds) {
        for (const int Words : {1, 100}) {
            std::u16string Text;
            for (int I = 0; I < Words; ++I)
                Text += u"PARIS ";
            TMorseSequence Sequence = BuildMorseSequence(Text);
            Sequence.TempoMicroseconds = MorseTempoForWPM(Character);
            const TMorseSequence Spaced = FarnsworthSpacing(Sequence, Character, Overall);
            const double Microseconds = double(Spaced.TotalTicks) * Spaced.TempoMicroseconds / MidiPPQ;
            const double HalfTick = 0.5 * Spaced.TempoMicroseconds / MidiPPQ;
            // The tempo itself is rounded to a microsecond per quarter note: up to 0.5/480 µs a tick.
            EXPECT_NEAR(Microseconds, Words * 60e6 / Overall, HalfTick + Spaced.TotalTicks / 960.0)
                << Character << "/" << Overall << " x" << Words;
        }
    }
}

TEST(MorseSpeed, FarnsworthRejectsSpeedsOutOfRangeAndMusicalSequences)
{
    const TMorseSequence Sequence = BuildMorseSequence(u"SOS");
    EXPECT_EQ(ErrorOf([&] { FarnsworthSpacing(Sequence, 20, 21); }),
              "The Farnsworth speed must be between 5 and 20 words per minute.");
    EXPECT_EQ(ErrorOf([&] { FarnsworthSpacing(Sequence, 20, 4); }),
              "The Farnsworth speed must be between 5 and 20 words per minute.");
    EXPECT_EQ(ErrorOf([&] { FarnsworthSpacing(Sequence, 61, 10); }),
              "The Morse speed must be between 5 and 60 words per minute.");
    const TMorseSequence Musical = BuildMorseSequence(u"SOS", {TMorseMode::mmMusical, 120, 4, 4, 16, false});
    EXPECT_EQ(ErrorOf([&] { FarnsworthSpacing(Musical, 20, 10); }), "Farnsworth spacing needs a sequence in Morse mode.");
}

TEST(MorseSpeed, FarnsworthBeyondTheTickRangeIsAnOverflowNotAWrap)
{
    TMorseSequence Sequence = BuildMorseSequence(u"E E");
    Sequence.Notes.back().StartTick = 64 * 20000000;
    Sequence.TotalTicks = Sequence.Notes.back().StartTick + 448;
    EXPECT_THROW(FarnsworthSpacing(Sequence, 60, 5), ERangeError);
}

// The ramp measured on the sequence: every character that starts once k steps of time have passed is sent at
// the start speed plus k, whole characters only, and the cap is the highest speed.
TEST(MorseSpeed, SpeedRampAddsOneWPMPerStepAtCharacterStarts)
{
    std::u16string Text;
    for (int I = 0; I < 60; ++I)
        Text += u"PARIS ";
    const TMorseTiming Timing{20, {}, 0.1};
    const TMorseSequence Ramp = TimedMorseSequence(Text, DefaultMorseSettings(), Timing);
    const double SecondsPerTick = Ramp.TempoMicroseconds / 1e6 / MidiPPQ;
    double CharacterStart = 0;
    for (std::size_t I = 0; I < Ramp.Notes.size(); ++I) {
        const TMorseNote& Note = Ramp.Notes[I];
        if (I == 0 || Note.SourceStart != Ramp.Notes[I - 1].SourceStart)
            CharacterStart = Note.StartTick * SecondsPerTick;
        const int WPM = std::min(20 + int(CharacterStart / 6), 60);
        // A dot of 1.2/WPM s or a dash of three, to within the tick that rounds each edge.
        const double Expected = (Note.DurationTicks * SecondsPerTick > 2 * 1.2 / WPM ? 3 : 1) * 1.2 / WPM;
        ASSERT_NEAR(Note.DurationTicks * SecondsPerTick, Expected, 1.5 * SecondsPerTick) << I;
    }
    EXPECT_GT(CharacterStart, 12); // the text lasted long enough to reach 22 WPM

    TMorseSequence Sequence = BuildMorseSequence(u"E");
    for (const double Step : {0.0, 0.09, 601.0})
        EXPECT_EQ(ErrorOf([&] { SpeedRamp(Sequence, 20, Step); }), "The speed ramp must add 1 WPM every 0.1 to 600 minutes.");
}

} // namespace
} // namespace vossik
