// Word lists for practice: split into lines, trimmed, capitalised and checked against the Morse table.
#include "PracticeWords.h"

#include "EngineError.h"
#include "PracticeCharacters.h"
#include "UncodedCharacters.h"

namespace vossik {

namespace {

// Turns the text of a word list into practice words: lines are cut at line feeds, stripped of
// blanks at both ends, checked for characters without a Morse code and only then put in capitals.
// The built-in lists go through the same parser as a user's, so they meet the same checks. One bad
// line rejects the whole list, so a caller gets the full list or an exception.
bool IsBlank(char16_t Unit)
{
    return Unit == u' ' || Unit == u'\t' || Unit == u'\r' || Unit == u'\n' || Unit == u'\f' || Unit == u'\v' ||
           Unit == 0xA0 || Unit == 0xFEFF;
}

} // namespace

std::vector<std::u16string> ParseWordList(std::u16string_view Text, const std::string& Name)
{
    std::vector<std::u16string> Words;
    std::size_t LineNumber = 0;
    // Counting in the loop header keeps LineNumber right when a blank line is skipped. The last
    // line sets Start past Text.size(), which ends the loop: for "A\nB", Start goes 0, 2, 4.
    for (std::size_t Start = 0; Start <= Text.size(); ++LineNumber) {
        std::size_t End = Text.find(u'\n', Start);
        if (End == std::u16string_view::npos)
            End = Text.size();
        std::u16string_view Line = Text.substr(Start, End - Start);
        Start = End + 1;
        while (!Line.empty() && IsBlank(Line.front()))
            Line.remove_prefix(1);
        while (!Line.empty() && IsBlank(Line.back()))
            Line.remove_suffix(1);
        if (Line.empty())
            continue;
        const std::vector<std::u16string> Uncoded = UncodedCharacters(Line, true);
        if (!Uncoded.empty())
            throw EArgumentException("Line " + std::to_string(LineNumber + 1) + " of the word list \"" + Name + "\" has \"" +
                                     Utf8(Uncoded.front()) + "\", which has no Morse code.");
        Words.push_back(CapitalCharacters(Line));
    }
    if (Words.empty())
        throw EArgumentException("The word list \"" + Name + "\" has no words.");
    return Words;
}

std::vector<std::u16string> BuiltinWords(TWordLanguage Language)
{
    return ParseWordList(BuiltinWordListText(Language),
                         Language == TWordLanguage::Russian ? "built-in Russian words" : "built-in English words");
}

} // namespace vossik
