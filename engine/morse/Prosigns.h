// Prosigns: letters in angle brackets sent as one sign, with no letter gap between them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vossik {

// When Text[Start] opens a prosign, "<" then one or more characters that have a code (in the table Map, by
// their upper-case form) then ">", the position of its ">"; otherwise 0. "<AR>", "<sk>" and "<BT>" are
// prosigns; "<>", "<A R>" and a "<" never closed are not, and keep their characters' own meaning.
std::size_t ProsignEnd(std::u16string_view Text, std::size_t Start, const std::unordered_map<char16_t, std::string>& Map);

// The simple upper-case mapping of one code unit, as the builder looks characters up; surrogate halves
// and mappings outside the basic plane keep the unit.
char16_t UpperCaseUnit(char16_t Unit);

} // namespace vossik
