// Finds prosigns in a text, and the upper-case rule by which the table is looked up.
#include "Prosigns.h"

#include <unicode/uchar.h>

namespace vossik {

char16_t UpperCaseUnit(char16_t Unit)
{
    if (Unit >= 0xD800 && Unit <= 0xDFFF)
        return Unit;
    const UChar32 Upper = u_toupper(Unit);
    return Upper <= 0xFFFF ? static_cast<char16_t>(Upper) : Unit;
}

std::size_t ProsignEnd(std::u16string_view Text, std::size_t Start, const std::unordered_map<char16_t, std::string>& Map)
{
    if (Start >= Text.size() || Text[Start] != u'<')
        return 0;
    for (std::size_t P = Start + 1; P < Text.size(); ++P) {
        if (Text[P] == u'>')
            return P > Start + 1 ? P : 0;
        if (!Map.contains(UpperCaseUnit(Text[P])))
            return 0;
    }
    return 0;
}

} // namespace vossik
