// The --note value: a MIDI key number or a note name such as F5 or C#4.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vossik {

inline constexpr int LowestNote = 21, HighestNote = 108;

// The MIDI key of "77", "F5" or "c#4" (60 is C4, sharps only), or nothing when the text is neither
// or the key lies outside LowestNote..HighestNote, the keys of a piano as the window offers them.
std::optional<std::uint8_t> ParseNote(std::string_view Text);

} // namespace vossik
