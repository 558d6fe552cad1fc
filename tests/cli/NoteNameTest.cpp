// Tests of --note values: key numbers and note names within the piano's range.
#include "NoteName.h"

#include <gtest/gtest.h>

namespace vossik {
namespace {

TEST(NoteName, KeysAndNamesWithinThePianoRange)
{
    const std::pair<const char*, int> Accepted[] = {
        {"77", 77}, {"21", 21}, {"108", 108}, {"F5", 77}, {"C4", 60}, {"c#4", 61}, {"A0", 21},
        {"C8", 108}, {"B7", 107}, {"G#3", 56}, {"E#4", 65},
    };
    for (const auto& [Text, Key] : Accepted) {
        const std::optional<std::uint8_t> Parsed = ParseNote(Text);
        ASSERT_TRUE(Parsed) << Text;
        EXPECT_EQ(*Parsed, Key) << Text;
    }
}

TEST(NoteName, RejectsKeysOutsideTheRangeAndMalformedNames)
{
    for (const char* Text : {"20", "109", "255", "-1", "G#0", "C#8", "H4", "F", "F#", "Fb4", "4F", "", "+77", " 77",
                             "77 ", "F5x", "F10", "C-1", "F##5", "99999999999"})
        EXPECT_FALSE(ParseNote(Text)) << '"' << Text << '"';
}

} // namespace
} // namespace vossik
