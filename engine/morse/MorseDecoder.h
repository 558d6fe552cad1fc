// Morse code read back into text with the encoder's table.
#pragma once

#include "MorseSequence.h"

namespace vossik {

// Which letter a code that Latin and Russian letters share decodes to.
enum class TMorseAlphabet : std::uint8_t { maLatin = 0, maRussian = 1 };

// A code in decoded Morse that no character has; Line and Column count from 1, Column in characters.
struct TUnknownMorseCode {
    std::int32_t Line, Column;
    std::u16string Code;
};

struct TDecodedMorse {
    std::u16string Text;
    std::vector<TUnknownMorseCode> Unknown;
};

// Reads Morse back into text with the encoder's table: dots (also "·" and "•") and dashes (also "_", "−",
// "–" and "—"), one blank between letters, "/" or two blanks or more between words (one space each; blanks
// that begin or end a line give none), line breaks (CR LF, CR or LF) kept as LF. An unknown
// code becomes "?" and is listed.
TDecodedMorse DecodeMorse(std::u16string_view Morse, TMorseAlphabet Alphabet = TMorseAlphabet::maLatin);
// The message for an unknown code: Unknown Morse code "<code>" at line <n>, column <m>.
std::string UnknownMorseCodeMessage(const TUnknownMorseCode& Unknown);

} // namespace vossik
