// The characters practice is made of: capital forms, and sets checked against the Morse table.
#pragma once

#include <string>
#include <string_view>

namespace vossik {

// Text with every letter in its capital form, as the Morse table holds it.
std::u16string CapitalCharacters(std::u16string_view Text);

// A set of characters to draw from, in capitals: each must have a Morse code and appear once (in any
// letter case). What names the set in messages is What ("The Koch order", "The character set").
// Throws EArgumentException naming the first character that breaks the rule.
std::u16string CheckedCharacterSet(std::u16string_view Characters, const std::string& What);

// The characters of Text in UTF-8, for messages.
std::string Utf8(std::u16string_view Text);

} // namespace vossik
