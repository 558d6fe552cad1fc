// The text to encode, from the TEXT argument, a file or standard input, within the engine's limit.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace vossik {

// As a file name, "-" stands for standard input or standard output.
inline constexpr const char* StandardStreamName = "-";

// The TEXT argument as it is, or else the contents of InputFile (standard input when it is empty or
// "-") without one final line break (LF or CR LF), as every Unix text tool reads a text file.
// Reading stops as soon as the text is known to be longer than MaxMorseTextLength. Throws Exception
// with a message for the user: the text is too long, is not valid UTF-8 or UTF-16, or cannot be read.
std::u16string ReadText(const std::optional<std::string>& Argument, const std::string& InputFile, std::istream& In);

} // namespace vossik
