// Capital forms and checked character sets for practice text.
#include "PracticeCharacters.h"

#include "EngineError.h"
#include "MorseSequence.h"
#include "Prosigns.h"

namespace vossik {

// Replaces unit by unit, so the result keeps the length and positions of Text; CheckedCharacterSet
// relies on this when it indexes both with one P.
std::u16string CapitalCharacters(std::u16string_view Text)
{
    std::u16string Result(Text);
    for (char16_t& Unit : Result)
        Unit = UpperCaseUnit(Unit);
    return Result;
}

std::string Utf8(std::u16string_view Text)
{
    std::string Result;
    for (std::size_t P = 0; P < Text.size(); ++P) {
        char32_t Point = Text[P];
        // Joins a surrogate pair into one code point, with ++P consuming the second half: D83D
        // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (Point >= 0xD800 && Point <= 0xDBFF && P + 1 < Text.size() && Text[P + 1] >= 0xDC00 && Text[P + 1] <= 0xDFFF)
            Point = 0x10000 + ((Point - 0xD800) << 10) + (Text[++P] - 0xDC00);
        if (Point < 0x80) {
            Result += char(Point);
        } else if (Point < 0x800) {
            // The lead byte holds the high bits and each following byte six more: U+00E9 becomes
            // C3 A9.
            Result += char(0xC0 | (Point >> 6));
            Result += char(0x80 | (Point & 0x3F));
        } else if (Point < 0x10000) {
            Result += char(0xE0 | (Point >> 12));
            Result += char(0x80 | ((Point >> 6) & 0x3F));
            Result += char(0x80 | (Point & 0x3F));
        } else {
            Result += char(0xF0 | (Point >> 18));
            Result += char(0x80 | ((Point >> 12) & 0x3F));
            Result += char(0x80 | ((Point >> 6) & 0x3F));
            Result += char(0x80 | (Point & 0x3F));
        }
    }
    return Result;
}

std::u16string CheckedCharacterSet(std::u16string_view Characters, const std::string& What)
{
    // Practice text is sent with prosigns, which give "=" its code.
    const auto Map = BuildMorseMap(true);
    const std::u16string Set = CapitalCharacters(Characters);
    for (std::size_t P = 0; P < Set.size(); ++P) {
        // The first half of a pair takes the next unit along, so the message shows the whole
        // character; substr stops at the end of the text.
        const bool Pair = Set[P] >= 0xD800 && Set[P] <= 0xDBFF;
        const std::string Shown = "\"" + Utf8(Characters.substr(P, Pair ? 2 : 1)) + "\"";
        if (!Map.contains(Set[P]))
            throw EArgumentException(What + " has " + Shown + ", which has no Morse code.");
        // find gives the first occurrence, so an earlier position means a repeat: "KMk" is
        // compared as "KMK", fails at P = 2 where find returns 0, and the message quotes "k".
        if (Set.find(Set[P]) != P)
            throw EArgumentException(What + " has " + Shown + " more than once.");
    }
    return Set;
}

} // namespace vossik
