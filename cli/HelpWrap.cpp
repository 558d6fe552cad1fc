// Wraps the help text at the terminal's width, so no line runs past the edge or breaks inside a word.
#include "HelpWrap.h"

#include <algorithm>

namespace vossik {

namespace {

// Characters, not bytes: UTF-8 continuation bytes take no column.
std::size_t Columns(std::string_view Text)
{
    return static_cast<std::size_t>(
        std::count_if(Text.begin(), Text.end(), [](char Ch) { return (static_cast<unsigned char>(Ch) & 0xC0) != 0x80; }));
}

// Continuation lines under the description keep at least this many columns for their words.
constexpr std::size_t MinDescriptionColumns = 24;

// Where a long line's continuation lines start.
std::size_t HangingIndent(std::string_view Line, std::size_t Width)
{
    const std::size_t Text = std::min(Line.find_first_not_of(' '), Line.size());
    const std::size_t Gap = Line.find("  ", Text);
    if (Gap != std::string_view::npos) {
        const std::size_t Description = Line.find_first_not_of(' ', Gap);
        if (Description != std::string_view::npos && Columns(Line.substr(0, Description)) + MinDescriptionColumns <= Width)
            return Columns(Line.substr(0, Description));
    }
    return std::min(Columns(Line.substr(0, Text)), Width > MinDescriptionColumns ? Width - MinDescriptionColumns : 0);
}

void WrapLine(std::string_view Line, std::size_t Width, std::string& Out)
{
    if (Columns(Line) <= Width) {
        Out.append(Line);
        return;
    }
    const std::size_t Indent = HangingIndent(Line, Width);
    // A line indented deeper than the room allows starts where its continuation lines do.
    const std::size_t Lead = std::min(Line.find_first_not_of(' '), Line.size());
    if (Lead > Indent) {
        Line.remove_prefix(Lead);
        Out.append(Indent, ' ');
    }
    // The first line keeps its own layout up to the first word that no longer fits.
    std::size_t Used = Lead > Indent ? Indent : 0;
    bool LineHasWord = false;
    std::size_t P = 0;
    while (P < Line.size()) {
        const std::size_t WordStart = Line.find_first_not_of(' ', P);
        if (WordStart == std::string_view::npos)
            break;
        const std::size_t WordEnd = std::min(Line.find(' ', WordStart), Line.size());
        const std::string_view Blanks = Line.substr(P, WordStart - P);
        const std::string_view Word = Line.substr(WordStart, WordEnd - WordStart);
        if (LineHasWord && Used + Columns(Blanks) + Columns(Word) > Width) {
            Out += '\n';
            Out.append(Indent, ' ');
            Used = Indent;
        } else {
            Out.append(Blanks);
            Used += Columns(Blanks);
        }
        Out.append(Word);
        Used += Columns(Word);
        LineHasWord = true;
        P = WordEnd;
    }
}

} // namespace

std::string WrapHelp(std::string_view Help, std::size_t Width)
{
    std::string Out;
    Out.reserve(Help.size() + Help.size() / 8);
    while (!Help.empty()) {
        const std::size_t End = Help.find('\n');
        WrapLine(Help.substr(0, End), Width, Out);
        if (End == std::string_view::npos)
            break;
        Out += '\n';
        Help.remove_prefix(End + 1);
    }
    return Out;
}

} // namespace vossik
