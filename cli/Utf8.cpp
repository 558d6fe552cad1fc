// UTF-8 input decoded into the UTF-16 text the engine works on.
#include "Utf8.h"

#include "MorseEngine.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace vossik {

std::u16string DecodeUtf8(std::string_view Bytes)
{
    // Editors on some systems start UTF-8 files with a byte order mark; it is not part of the text.
    if (Bytes.starts_with("\xEF\xBB\xBF"))
        Bytes.remove_prefix(3);
    const auto* Data = reinterpret_cast<const std::uint8_t*>(Bytes.data());
    const auto Length = static_cast<std::int64_t>(Bytes.size());
    std::u16string Text;
    Text.reserve(Bytes.size());
    for (std::int64_t Offset = 0; Offset < Length;) {
        const std::int64_t Start = Offset;
        UChar32 CodePoint;
        U8_NEXT(Data, Offset, Length, CodePoint);
        if (CodePoint < 0)
            throw Exception("The text is not valid UTF-8 (byte " + std::to_string(Start + 1) + ").");
        if (U16_LENGTH(CodePoint) == 1) {
            Text += static_cast<char16_t>(CodePoint);
        } else {
            Text += static_cast<char16_t>(U16_LEAD(CodePoint));
            Text += static_cast<char16_t>(U16_TRAIL(CodePoint));
        }
    }
    return Text;
}

} // namespace vossik
