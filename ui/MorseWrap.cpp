// Breaks a Morse display text into lines that fit a width, never inside a code, keeping words together.
#include "MorseWrap.h"

#include <algorithm>

namespace {

bool IsLineBreak(char16_t C) { return C == u'\r' || C == u'\n'; }

} // namespace

TWrappedMorse WrapMorseDisplay(std::u16string_view Source, int WidthLimit, const TTextWidth& TextWidth,
                               std::u16string_view LineBreak)
{
    TWrappedMorse Result;
    Result.Offsets.assign(Source.size(), 0);
    std::u16string& Display = Result.Text;
    Display.reserve(Source.size() + Source.size() / 8);

    // However narrow the memo, a line must take the longest code whole.
    WidthLimit = std::max(WidthLimit, TextWidth(u"------"));
    const int SpaceWidth = TextWidth(u" ");
    const std::size_t Length = Source.size();

    int LineWidth = 0;
    bool NewWord = true;
    const auto NewLine = [&] {
        Display += LineBreak;
        LineWidth = 0;
    };

    std::size_t I = 0;
    while (I < Length) {
        const char16_t C = Source[I];
        if (C == u'\n' || C == u'\r') {
            NewLine();
            ++I;
            if (C == u'\r' && I < Length && Source[I] == u'\n')
                ++I;
            NewWord = true;
            continue;
        }
        if (C == u' ') {
            ++I;
            continue;
        }

        // Where a word begins, move it whole to a new line if it fits on one but not behind this line's content.
        if (NewWord && C != u'/') {
            std::size_t WordEnd = I;
            while (WordEnd < Length && !IsLineBreak(Source[WordEnd]) && Source[WordEnd] != u'/')
                ++WordEnd;
            std::size_t WordLast = WordEnd;
            while (WordLast > I && Source[WordLast - 1] == u' ')
                --WordLast;
            const int WordWidth = TextWidth(Source.substr(I, WordLast - I));
            if (LineWidth > 0 && WordWidth <= WidthLimit && LineWidth + SpaceWidth + WordWidth > WidthLimit)
                NewLine();
        }

        std::size_t J = I;
        while (J < Length && !IsLineBreak(Source[J]) && Source[J] != u' ')
            ++J;
        const std::u16string_view Token = Source.substr(I, J - I);
        const int TokenWidth = TextWidth(Token);
        if (LineWidth > 0 && LineWidth + SpaceWidth + TokenWidth > WidthLimit)
            NewLine();
        if (LineWidth > 0) {
            Display += u' ';
            LineWidth += SpaceWidth;
        }
        for (std::size_t K = I; K < J; ++K) {
            Result.Offsets[K] = static_cast<std::int32_t>(Display.size());
            Display += Source[K];
        }
        LineWidth += TokenWidth;
        NewWord = Token == u"/";
        I = J;
    }
    return Result;
}
