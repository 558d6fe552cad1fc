// Text bytes decoded into the UTF-16 text the engine works on, and that text encoded back as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vossik {

// Decodes strict UTF-8 (no overlong forms, no encoded surrogates) and drops a leading byte order mark.
// Invalid input throws Exception naming the offset of the first bad byte.
std::u16string DecodeUtf8(std::string_view Bytes);

// The contents of a text file or stream: UTF-16 (little or big endian) when it starts with that
// byte order mark, as editors on some systems save text, and UTF-8 otherwise.
std::u16string DecodeText(std::string_view Bytes);

// The text as UTF-8, with U+FFFD for any lone surrogate.
std::string EncodeUtf8(std::u16string_view Text);

} // namespace vossik
