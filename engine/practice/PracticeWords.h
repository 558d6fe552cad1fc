// Words to practise with: the built-in lists of common English and Russian words, or a user's list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vossik {

enum class TWordLanguage : std::uint8_t { English, Russian };

// The built-in list of the language's most common words, in capitals (words-en.txt, words-ru.txt).
std::vector<std::u16string> BuiltinWords(TWordLanguage Language);

// The words of a word list's text, one a line, in capitals: blanks around a line are dropped and blank lines
// ignored. Name is the list's file name for messages. Throws EArgumentException naming the file when a line
// has a character without a Morse code, or when no word is left.
std::vector<std::u16string> ParseWordList(std::u16string_view Text, const std::string& Name);

// The text of a built-in list, compiled in from its data file.
std::u16string_view BuiltinWordListText(TWordLanguage Language);

} // namespace vossik
