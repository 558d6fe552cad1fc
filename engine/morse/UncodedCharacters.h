// The characters of a text that Morse code has no code for, which the builder leaves out as word gaps.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vossik {

// Each character of Text (one code unit, or a surrogate pair) that is neither in the Morse table (by its
// upper-case form, as the builder looks it up) nor a blank, line break or control character, once, in the order of first
// appearance. With Prosigns, the angle brackets of a prosign are part of its sign and "=" has its code, as
// the builder sends them.
std::vector<std::u16string> UncodedCharacters(std::u16string_view Text, bool Prosigns = false);

} // namespace vossik
