// Tests of --note values: key numbers and note names with sharps and flats; the range is checked elsewhere.
#include "NoteName.h"

#include <gtest/gtest.h>

#include <limits>

namespace vossik {
namespace {

TEST(NoteName, KeysAndNames)
{
    // Keys follow 12 * (octave + 1) + step + alteration, so F5 is 72 + 5 = 77. The alteration may
    // cross the octave: B#4 is 60 + 11 + 1 = 72, and Cb4 is 59. Keys such as 137 or -1 still
    // parse, and numbers too large for 32 bits stop at the maximum instead of wrapping.
    const std::pair<const char*, std::int32_t> Parsed[] = {
        {"77", 77},   {"21", 21},    {"108", 108}, {"F5", 77},   {"C4", 60},   {"c#4", 61},  {"A0", 21},
        {"C8", 108},  {"B7", 107},   {"G#3", 56},  {"E#4", 65},  {"B#4", 72},  {"Db4", 61},  {"Bb3", 58},
        {"bb3", 58},  {"Cb4", 59},   {"Fb4", 64},  {"Ab0", 20},  {"C#8", 109}, {"F10", 137}, {"C-1", 0},
        {"-1", -1},   {"99999999999", std::numeric_limits<std::int32_t>::max()},
        {"C99999999999", std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& [Text, Key] : Parsed) {
        const std::optional<TNoteChoice> Note = ParseNote(Text);
        ASSERT_TRUE(Note) << Text;
        EXPECT_EQ(Note->Key, Key) << Text;
        // A name is kept as written, for sheet music; a key number has none.
        EXPECT_EQ(Note->Named.has_value(), Text[0] != '-' && (Text[0] < '0' || Text[0] > '9')) << Text;
    }
}

TEST(NoteName, NamesKeepTheirSpelling)
{
    struct TCase {
        const char* Text;
        char Step;
        int Alter, Octave;
    };
    // Step comes back in upper case, and the octave is the written one: B#3 keeps octave 3
    // although it sounds as C4. In "bb3" the first b is the note and the second the flat.
    for (const TCase& Case : {TCase{"B#3", 'B', 1, 3}, TCase{"Cb4", 'C', -1, 4}, TCase{"e#4", 'E', 1, 4},
                              TCase{"bb3", 'B', -1, 3}, TCase{"F5", 'F', 0, 5}}) {
        const std::optional<TNoteChoice> Note = ParseNote(Case.Text);
        ASSERT_TRUE(Note && Note->Named) << Case.Text;
        EXPECT_EQ(Note->Named->Step, Case.Step) << Case.Text;
        EXPECT_EQ(Note->Named->Alter, Case.Alter) << Case.Text;
        EXPECT_EQ(Note->Named->Octave, Case.Octave) << Case.Text;
    }
}

TEST(NoteName, RejectsWhatIsNeitherANumberNorAName)
{
    // A name needs an octave and takes one accidental at most. The note letter may be in either
    // case but the flat must be a small b, so "FB4" fails. Signs other than a minus, spaces and
    // trailing characters are refused too.
    for (const char* Text : {"H4", "F", "F#", "Fb", "4F", "", "+77", " 77", "77 ", "F5x", "F##5", "Fbb4", "FB4",
                             "F#b4", "7.5", "-", "F-"})
        EXPECT_FALSE(ParseNote(Text)) << '"' << Text << '"';
}

} // namespace
} // namespace vossik
