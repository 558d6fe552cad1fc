// Tests of finding the characters that have no Morse code.
#include "MorseEngine.h"

#include <gtest/gtest.h>

namespace vossik {
namespace {

TEST(UncodedCharacters, EachOnceInOrderOfAppearance)
{
    const std::pair<std::u16string, std::vector<std::u16string>> Cases[] = {
        {u"A=B&C+D$E==", {u"=", u"&", u"+", u"$"}},
        // Letters in either case, Cyrillic, digits and punctuation have codes; blanks and line breaks separate.
        {u"sos SOS ёж 73 .,?!\t\r\n\u00A0", {}},
        // A surrogate pair is one character; a lone surrogate is one too.
        {u"E\U0001F600T\U0001F600\xD800", {u"\U0001F600", u"\xD800"}},
        {u"漢字#", {u"漢", u"字", u"#"}},
    };
    for (const auto& [Text, Expected] : Cases)
        EXPECT_EQ(UncodedCharacters(Text), Expected);
}

} // namespace
} // namespace vossik
