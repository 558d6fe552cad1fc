// Breaks a Morse display text into lines that fit a width, never inside a code, keeping words together.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The wrapped text and, for every position of the source that holds a code character or "/",
// that character's position in the wrapped text. Positions of separators hold 0 and mean nothing.
struct TWrappedMorse {
    std::u16string Text;
    std::vector<std::int32_t> Offsets;
};

using TTextWidth = std::function<int(std::u16string_view)>;

// Source is a display text of the engine ("." "-" codes, " / " word gaps, CR LF line breaks).
// Lines hold at most WidthLimit pixels as TextWidth measures them, but never less than "------",
// the longest code; LineBreak is what the target memo uses between lines.
TWrappedMorse WrapMorseDisplay(std::u16string_view Source, int WidthLimit, const TTextWidth& TextWidth,
                               std::u16string_view LineBreak);
