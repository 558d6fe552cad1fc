// Tests of the Morse table: every row, the shape of the codes and what is deliberately not a key.
#include "MorseEngine.h"

#include <gtest/gtest.h>

#include <map>

namespace vossik {
namespace {

struct TRow {
    char16_t Key;
    const char* Code;
};

// The expected table, written out independently of the engine's own list.
const TRow ExpectedRows[] = {
    {u'A', ".-"}, {u'B', "-..."}, {u'C', "-.-."}, {u'D', "-.."}, {u'E', "."}, {u'F', "..-."}, {u'G', "--."},
    {u'H', "...."}, {u'I', ".."}, {u'J', ".---"}, {u'K', "-.-"}, {u'L', ".-.."}, {u'M', "--"}, {u'N', "-."},
    {u'O', "---"}, {u'P', ".--."}, {u'Q', "--.-"}, {u'R', ".-."}, {u'S', "..."}, {u'T', "-"}, {u'U', "..-"},
    {u'V', "...-"}, {u'W', ".--"}, {u'X', "-..-"}, {u'Y', "-.--"}, {u'Z', "--.."},
    {u'0', "-----"}, {u'1', ".----"}, {u'2', "..---"}, {u'3', "...--"}, {u'4', "....-"},
    {u'5', "....."}, {u'6', "-...."}, {u'7', "--..."}, {u'8', "---.."}, {u'9', "----."},
    {u'.', ".-.-.-"}, {u',', "--..--"}, {u'?', "..--.."}, {u'!', "-.-.--"}, {u':', "---..."},
    {u';', "-.-.-."}, {u'-', "-....-"}, {u'/', "-..-."}, {u'\'', ".----."}, {u'"', ".-..-."},
    {u'(', "-.--."}, {u')', "-.--.-"}, {u'@', ".--.-."},
    {u'А', ".-"}, {u'Б', "-..."}, {u'В', ".--"}, {u'Г', "--."}, {u'Д', "-.."}, {u'Е', "."}, {u'Ё', "."},
    {u'Ж', "...-"}, {u'З', "--.."}, {u'И', ".."}, {u'Й', ".---"}, {u'К', "-.-"}, {u'Л', ".-.."},
    {u'М', "--"}, {u'Н', "-."}, {u'О', "---"}, {u'П', ".--."}, {u'Р', ".-."}, {u'С', "..."}, {u'Т', "-"},
    {u'У', "..-"}, {u'Ф', "..-."}, {u'Х', "...."}, {u'Ц', "-.-."}, {u'Ч', "---."}, {u'Ш', "----"},
    {u'Щ', "--.-"}, {u'Ъ', "--.--"}, {u'Ы', "-.--"}, {u'Ь', "-..-"}, {u'Э', "..-.."}, {u'Ю', "..--"},
    {u'Я', ".-.-"},
};

// Equal sizes together with a successful lookup of each expected key rule out extra entries in the
// map, since the listed keys are all distinct.
TEST(MorseTable, HoldsExactlyTheExpectedRows)
{
    const auto Map = BuildMorseMap();
    EXPECT_EQ(Map.size(), std::size(ExpectedRows));
    // 26 Latin letters, 10 digits, 13 punctuation marks and 33 Cyrillic letters make 82. The
    // literal catches a row dropped from both the list and the map, which the comparison of sizes
    // would let pass.
    EXPECT_EQ(Map.size(), 82u);
    for (const TRow& Row : ExpectedRows) {
        const auto Found = Map.find(Row.Key);
        // ASSERT ends the test on a missing key, because Found is dereferenced next and must not
        // be end().
        ASSERT_NE(Found, Map.end()) << "missing key U+" << std::hex << int(Row.Key);
        EXPECT_EQ(Found->second, Row.Code) << "key U+" << std::hex << int(Row.Key);
    }
}

TEST(MorseTable, CodesAreOneToSixDotsAndDashesWithTheKnownLengthSpread)
{
    std::map<std::size_t, int> CountByLength;
    for (const auto& [Key, Code] : BuildMorseMap()) {
        EXPECT_EQ(Code.find_first_not_of(".-"), std::string::npos) << Code;
        ++CountByLength[Code.size()];
    }
    // The counts add up to 82, the size of the whole map. The five codes of length one belong to
    // Latin E and T and to Cyrillic Е, Ё and Т.
    const std::map<std::size_t, int> Expected{{1, 5}, {2, 8}, {3, 16}, {4, 28}, {5, 14}, {6, 11}};
    EXPECT_EQ(CountByLength, Expected);
}

TEST(MorseTable, LowerCaseSeparatorsAndCommonSymbolsAreNotKeys)
{
    const auto Map = BuildMorseMap();
    // Lower case still builds through the sequence builder, and units without a code act there as
    // separators, so none of these needs a key. Making a std::u16string keeps the literal's
    // terminating zero out of the loop.
    for (const char16_t Key : std::u16string(u"aя ё\t\r\n+=&_$*#"))
        EXPECT_FALSE(Map.contains(Key)) << "U+" << std::hex << int(Key);
}

} // namespace
} // namespace vossik
