// Tests of note and rest values within a bar: beats shown by ties and split rests, dotted values where they read well.
#include "MorseEngine.h"
#include "NoteValues.h"

#include <gtest/gtest.h>

#include <string>

namespace vossik {
namespace {

// The values as a musician reads them: "quarter. eighth" is a dotted quarter tied to (or rest followed by) an eighth.
std::string Written(const std::vector<TNoteValue>& Values)
{
    std::string Text;
    for (const TNoteValue& Value : Values)
        Text += (Text.empty() ? "" : " ") + std::string(Value.Type) + (Value.Dotted ? "." : "");
    return Text;
}

TEST(NoteValues, NotesAndRestsShowTheBeats)
{
    struct TCase {
        int Beats, Beat;
        std::int32_t Start, End;
        const char* Note;
        const char* Rest;
    };
    const TCase Cases[] = {
        // 4/4: the half bar is stronger than beats 2 and 4; a note may run on from a beat over weaker ones.
        {4, 4, 0, 1920, "whole", "whole"},
        {4, 4, 0, 720, "quarter.", "quarter eighth"},
        {4, 4, 960, 1680, "quarter.", "quarter eighth"},
        {4, 4, 480, 1200, "quarter eighth", "quarter eighth"},
        {4, 4, 480, 1440, "quarter quarter", "quarter quarter"},
        {4, 4, 0, 1440, "half.", "half quarter"},
        {4, 4, 480, 1920, "quarter half", "quarter half"},
        {4, 4, 240, 720, "eighth eighth", "eighth eighth"},
        {4, 4, 120, 480, "16th eighth", "16th eighth"},
        {4, 4, 0, 360, "eighth.", "eighth 16th"},
        {4, 4, 240, 1920, "eighth quarter half", "eighth quarter half"},
        {4, 4, 1860, 1920, "32nd", "32nd"},
        // 3/4 and 5/4: equal beats, so a note may hold over the next; a rest shows each beat.
        {3, 4, 480, 1440, "half", "quarter quarter"},
        {5, 4, 480, 1920, "half.", "quarter quarter quarter"},
        // 2/2: half-note beats.
        {2, 2, 480, 1440, "quarter quarter", "quarter quarter"},
        {2, 2, 0, 1440, "half.", "half quarter"},
        // Compound metres: dotted beats of three, dotted rests for whole beats only.
        {6, 8, 0, 720, "quarter.", "quarter."},
        {6, 8, 240, 720, "quarter", "eighth eighth"},
        {6, 8, 480, 960, "eighth eighth", "eighth eighth"},
        {6, 8, 0, 360, "eighth.", "eighth 16th"},
        {12, 8, 0, 1440, "half.", "half."},
        {12, 8, 720, 2160, "quarter. quarter.", "quarter. quarter."},
        {9, 16, 0, 360, "eighth.", "eighth."},
        // Irregular metres group as 2+3 and 2+2+3; the three is a dotted beat.
        {5, 8, 480, 1200, "quarter.", "quarter."},
        {7, 8, 960, 1680, "quarter.", "quarter."},
        {7, 8, 240, 720, "eighth eighth", "eighth eighth"},
        {7, 16, 480, 840, "eighth.", "eighth."},
        // Short and long bars.
        {1, 16, 0, 120, "16th", "16th"},
        {1, 16, 60, 120, "32nd", "32nd"},
        {3, 8, 240, 720, "quarter", "eighth eighth"},
        {16, 2, 0, 7680, "breve breve", "breve breve"},
        {16, 2, 960, 3840, "half whole", "half whole"},
    };
    for (const TCase& Case : Cases) {
        const TMetre Metre(Case.Beats, Case.Beat);
        const std::string Name = std::to_string(Case.Beats) + "/" + std::to_string(Case.Beat) + " from " +
                                 std::to_string(Case.Start) + " to " + std::to_string(Case.End);
        EXPECT_EQ(Written(Metre.NoteValues(Case.Start, Case.End)), Case.Note) << Name;
        EXPECT_EQ(Written(Metre.RestValues(Case.Start, Case.End)), Case.Rest) << Name;
    }
}

// The length of an undotted value of a MusicXML type.
std::int32_t TypeTicks(std::string_view Type)
{
    const std::pair<std::string_view, std::int32_t> Types[] = {{"breve", 3840}, {"whole", 1920}, {"half", 960}, {"quarter", 480},
                                                               {"eighth", 240}, {"16th", 120},   {"32nd", 60}};
    for (const auto& [Name, Ticks] : Types)
        if (Name == Type)
            return Ticks;
    return 0;
}

// Every stretch of every bar of every time signature is covered exactly by values that exist.
TEST(NoteValues, EveryStretchOfEveryMetreAddsUp)
{
    for (int Beat : {2, 4, 8, 16}) {
        for (int Beats = 1; Beats <= 16; ++Beats) {
            const TMetre Metre(Beats, Beat);
            ASSERT_EQ(Metre.BarTicks(), Beats * 1920 / Beat);
            // Long bars: every stretch from or to a bar line; others: every stretch.
            const bool Long = Metre.BarTicks() > 1920;
            for (std::int32_t Start = 0; Start < Metre.BarTicks(); Start += 60) {
                for (std::int32_t End = Start + 60; End <= Metre.BarTicks(); End += 60) {
                    if (Long && Start != 0 && End != Metre.BarTicks())
                        continue;
                    for (const bool Rest : {false, true}) {
                        std::int32_t Sum = 0;
                        for (const TNoteValue& Value : Rest ? Metre.RestValues(Start, End) : Metre.NoteValues(Start, End)) {
                            EXPECT_EQ(Value.Ticks, TypeTicks(Value.Type) * (Value.Dotted ? 3 : 2) / 2) << Value.Type;
                            Sum += Value.Ticks;
                        }
                        ASSERT_EQ(Sum, End - Start) << Beats << '/' << Beat << ' ' << Start << ' ' << End;
                    }
                }
            }
        }
    }
}

TEST(NoteValues, RejectsWhatNoBarHolds)
{
    for (const auto& [Beats, Beat] : {std::pair{0, 4}, {17, 4}, {3, 5}, {4, 1}, {4, 32}})
        EXPECT_THROW(TMetre(Beats, Beat), ERangeError) << Beats << '/' << Beat;
    const TMetre Metre(4, 4);
    for (const auto& [Start, End] : {std::pair{-60, 60}, {0, 0}, {120, 60}, {0, 1980}, {0, 100}})
        EXPECT_THROW(Metre.NoteValues(Start, End), ERangeError) << Start << ' ' << End;
}

} // namespace
} // namespace vossik
