// The --note value: a MIDI key number or a note name such as F5, C#4 or Bb3.
#pragma once

#include "MusicXmlWriter.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vossik {

// The keys of a piano, as the window offers them.
inline constexpr int LowestNote = 21, HighestNote = 108;

// A --note value: the MIDI key, and the pitch as named, which sheet music keeps (none for a key number).
struct TNoteChoice {
    std::int32_t Key;
    std::optional<TPitchName> Named;
};

// The MIDI key of "77", "F5", "c#4" or "Bb3" (60 is C4; # raises and b lowers by a semitone), or
// nothing when the text is neither a number nor a name. The key is not range-checked.
std::optional<TNoteChoice> ParseNote(std::string_view Text);

} // namespace vossik
