// Finds the characters of a text that Morse code has no code for, so a user can be told what was left out.
#include "UncodedCharacters.h"

#include "MorseSequence.h"
#include "Prosigns.h"

#include <algorithm>

#include <unicode/uchar.h>

namespace vossik {

std::vector<std::u16string> UncodedCharacters(std::u16string_view Text, bool Prosigns)
{
    const auto Map = BuildMorseMap(Prosigns);
    std::vector<std::u16string> Found;
    for (std::size_t P = 0; P < Text.size(); ++P) {
        if (const std::size_t SignEnd = Prosigns ? ProsignEnd(Text, P, Map) : 0) {
            P = SignEnd;
            continue;
        }
        const bool Pair = Text[P] >= 0xD800 && Text[P] <= 0xDBFF && P + 1 < Text.size() && Text[P + 1] >= 0xDC00 &&
                          Text[P + 1] <= 0xDFFF;
        const std::u16string Character(Text.substr(P, Pair ? 2 : 1));
        P += Pair;
        const UChar32 Point = Pair ? 0x10000 + ((Character[0] - 0xD800) << 10) + (Character[1] - 0xDC00) : Character[0];
        if (u_isUWhiteSpace(Point) || u_iscntrl(Point) || Point <= u' ')
            continue;
        // The builder's rule: the simple upper-case form of one code unit is looked up.
        const UChar32 Upper = u_toupper(Point);
        if (!Pair && Map.contains(static_cast<char16_t>(Upper <= 0xFFFF ? Upper : Point)))
            continue;
        if (std::find(Found.begin(), Found.end(), Character) == Found.end())
            Found.push_back(Character);
    }
    return Found;
}

} // namespace vossik
