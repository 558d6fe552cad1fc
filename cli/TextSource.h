// The text to encode or decode, from the TEXT argument, a file or standard input, within a limit.
#pragma once

#include "MorseEngine.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace vossik {

// As a file name, "-" stands for standard input or standard output.
inline constexpr const char* StandardStreamName = "-";

// How much text a command takes, in UTF-16 code units, and what it does with it ("encode", "decode").
struct TTextLimit {
    std::size_t Length;
    const char* Purpose;
};

// The encoder takes the engine's longest text.
inline constexpr TTextLimit EncodeLimit{MaxMorseTextLength, "encode"};
// The decoder takes the code the encoder prints for such a text: no character's code and the gap
// after it take more than eight characters.
inline constexpr TTextLimit DecodeLimit{8 * std::size_t{MaxMorseTextLength}, "decode"};

// True when the text holds nothing but blanks, line breaks and control characters, as the window tests it.
bool IsBlankText(std::u16string_view Text);

// The TEXT argument as it is, or else the contents of InputFile (standard input when it is empty or
// "-") without one final line break (LF or CR LF), as every Unix text tool reads a text file.
// Reading stops as soon as the text is known to be longer than Limit. Throws Exception with a
// message for the user: the text is too long, is not valid UTF-8 or UTF-16, or cannot be read.
std::u16string ReadText(const std::optional<std::string>& Argument, const std::string& InputFile, std::istream& In,
                        const TTextLimit& Limit);

} // namespace vossik
