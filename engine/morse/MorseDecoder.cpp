// Reads Morse code back into text with the encoder's own table.
#include "MorseDecoder.h"

#include <unicode/ustring.h>

namespace vossik {

namespace {

constexpr char16_t CR = u'\r', LF = u'\n';

// The dot or dash that a unit stands for, counting the look-alikes people paste; 0 for any other unit.
char SymbolOf(char16_t Unit)
{
    switch (Unit) {
    case u'.': case u'\u00B7': case u'\u2022': return '.';
    case u'-': case u'_': case u'\u2212': case u'\u2013': case u'\u2014': return '-';
    default: return 0;
    }
}

bool IsBlank(char16_t Unit)
{
    return Unit == u' ' || Unit == u'\t';
}

// The table turned round. Where keys share a code, the chosen alphabet's letter wins, and Е wins over Ё.
std::unordered_map<std::string, char16_t> BuildDecodeMap(TMorseAlphabet Alphabet)
{
    const bool WantCyrillic = Alphabet == TMorseAlphabet::maRussian;
    const auto Rank = [&](char16_t Key) {
        const bool Cyrillic = Key >= u'\u0400' && Key <= u'\u04FF';
        return (Cyrillic != WantCyrillic) * 2 + (Key == u'\u0401');
    };
    std::unordered_map<std::string, char16_t> Map;
    for (const auto& [Key, Code] : BuildMorseMap()) {
        const auto [Found, Inserted] = Map.emplace(Code, Key);
        if (!Inserted && Rank(Key) < Rank(Found->second))
            Found->second = Key;
    }
    return Map;
}

// One pass over the Morse text: codes are runs of anything but blanks, "/" and line breaks.
class TDecoder {
public:
    explicit TDecoder(TMorseAlphabet Alphabet) : FMap(BuildDecodeMap(Alphabet)) {}

    TDecodedMorse Decode(std::u16string_view Morse)
    {
        for (std::size_t P = 0; P < Morse.size(); ++P) {
            const char16_t Unit = Morse[P];
            if (Unit == CR || Unit == LF) {
                EndCode();
                EndGap(true);
                FLineHasCode = false;
                FResult.Text += LF;
                if (Unit == CR && P + 1 < Morse.size() && Morse[P + 1] == LF)
                    ++P;
                ++FLine;
                FColumn = 1;
                continue;
            }
            if (IsBlank(Unit) || Unit == u'/') {
                EndCode();
                FGapBlanks += IsBlank(Unit);
                FGapSlash = FGapSlash || Unit == u'/';
            } else {
                if (FCode.empty()) {
                    EndGap(!FLineHasCode);
                    FCodeColumn = FColumn;
                }
                FCode += Unit;
            }
            // A surrogate pair is one character on screen.
            if (!(Unit >= 0xDC00 && Unit <= 0xDFFF && P > 0 && Morse[P - 1] >= 0xD800 && Morse[P - 1] <= 0xDBFF))
                ++FColumn;
        }
        EndCode();
        EndGap(true);
        return std::move(FResult);
    }

private:
    void EndCode()
    {
        if (FCode.empty())
            return;
        std::string Symbols;
        for (const char16_t Unit : FCode)
            Symbols += SymbolOf(Unit);
        const auto Found = Symbols.find('\0') == std::string::npos ? FMap.find(Symbols) : FMap.end();
        if (Found != FMap.end()) {
            FResult.Text += Found->second;
        } else {
            FResult.Text += u'?';
            FResult.Unknown.push_back({FLine, FCodeColumn, FCode});
        }
        FCode.clear();
        FLineHasCode = true;
    }

    // One blank separates letters; "/" or two blanks or more separate words. Blanks that begin or end a
    // line separate nothing, but a "/" there is a word gap of its own, as the encoder writes for a space.
    void EndGap(bool AtLineEdge)
    {
        if (FGapSlash || (!AtLineEdge && FGapBlanks >= 2))
            FResult.Text += u' ';
        FGapBlanks = 0;
        FGapSlash = false;
    }

    const std::unordered_map<std::string, char16_t> FMap;
    TDecodedMorse FResult;
    std::u16string FCode;
    std::int32_t FLine = 1, FColumn = 1, FCodeColumn = 1, FGapBlanks = 0;
    bool FGapSlash = false, FLineHasCode = false;
};

} // namespace

TDecodedMorse DecodeMorse(std::u16string_view Morse, TMorseAlphabet Alphabet)
{
    return TDecoder(Alphabet).Decode(Morse);
}

std::string UnknownMorseCodeMessage(const TUnknownMorseCode& Unknown)
{
    // Lone surrogates, which cannot be written as UTF-8, show as U+FFFD.
    std::string Code(Unknown.Code.size() * 3, '\0');
    int32_t Length = 0, Substitutions = 0;
    UErrorCode Status = U_ZERO_ERROR;
    u_strToUTF8WithSub(Code.data(), static_cast<int32_t>(Code.size()), &Length, Unknown.Code.data(),
                       static_cast<int32_t>(Unknown.Code.size()), 0xFFFD, &Substitutions, &Status);
    Code.resize(U_SUCCESS(Status) ? static_cast<std::size_t>(Length) : 0);
    return "Unknown Morse code \"" + Code + "\" at line " + std::to_string(Unknown.Line) + ", column " +
           std::to_string(Unknown.Column) + ".";
}

} // namespace vossik
