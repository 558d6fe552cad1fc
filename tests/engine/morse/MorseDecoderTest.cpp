// Tests of the Morse decoder: round trips through the encoder in both alphabets, separators, pasted symbols and unknown codes.
#include "MorseEngine.h"

#include <gtest/gtest.h>

namespace vossik {

inline bool operator==(const TUnknownMorseCode& A, const TUnknownMorseCode& B)
{
    return A.Line == B.Line && A.Column == B.Column && A.Code == B.Code;
}

inline void PrintTo(const TUnknownMorseCode& Unknown, std::ostream* Out)
{
    *Out << UnknownMorseCodeMessage(Unknown);
}

namespace {

constexpr TMorseAlphabet Latin = TMorseAlphabet::maLatin, Russian = TMorseAlphabet::maRussian;

const std::u16string LatinKeys = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?!:;-/'\"()@";
const std::u16string RussianKeys = u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ0123456789.,?!:;-/'\"()@";

// What the encoder shows for Text, decoded again.
std::u16string RoundTrip(const std::u16string& Text, TMorseAlphabet Alphabet)
{
    const TDecodedMorse Decoded = DecodeMorse(BuildMorseSequence(Text).DisplayText, Alphabet);
    EXPECT_TRUE(Decoded.Unknown.empty());
    return Decoded.Text;
}

// Every key of the table, in the alphabet whose letters a shared code gives and in the other one.
TEST(MorseDecoder, EveryTableCharacterComesBack)
{
    EXPECT_EQ(RoundTrip(LatinKeys, Latin), LatinKeys);
    EXPECT_EQ(RoundTrip(RussianKeys, Russian), u"АБВГДЕЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ0123456789.,?!:;-/'\"()@");
    // Codes of one alphabet's letters only stay those letters; shared ones take the chosen alphabet's.
    EXPECT_EQ(RoundTrip(RussianKeys, Latin), u"ABWGDEEVZIJKLMNOPRSTUFHCЧШQЪYXЭЮЯ0123456789.,?!:;-/'\"()@");
    EXPECT_EQ(RoundTrip(LatinKeys, Russian), u"АБЦДЕФГХИЙКЛМНОПЩРСТУЖВЬЫЗ0123456789.,?!:;-/'\"()@");
}

TEST(MorseDecoder, MixedSentencesComeBackUpperCased)
{
    struct TCase {
        std::u16string Text;
        TMorseAlphabet Alphabet;
        std::u16string Expected;
    };
    const TCase Cases[] = {
        {u"The quick brown fox, 73!\nJumps over: \"the\" lazy dog (at 5@home)?", Latin,
         u"THE QUICK BROWN FOX, 73!\nJUMPS OVER: \"THE\" LAZY DOG (AT 5@HOME)?"},
        {u"Съешь же ещё этих мягких булок;\r\nда выпей чаю - 1945 г.", Russian,
         u"СЪЕШЬ ЖЕ ЕЩЕ ЭТИХ МЯГКИХ БУЛОК;\nДА ВЫПЕЙ ЧАЮ - 1945 Г."},
        // Runs of blanks and other separators come back as one space; a blank ending a line stays.
        {u"SOS  sos\t \tSOS + x \nE\r\rT", Latin, u"SOS SOS SOS X \nE\n\nT"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(RoundTrip(Case.Text, Case.Alphabet), Case.Expected);
}

TEST(MorseDecoder, SeparatorsAndPastedSymbols)
{
    const std::pair<std::u16string, std::u16string> Cases[] = {
        {u"... --- ...", u"SOS"},
        {u"... / --- / ...", u"S O S"},
        {u"...  ---/...", u"S O S"},
        {u"...\t\t---", u"S O"},
        {u"..././...", u"S E S"},
        {u"... / / ---", u"S O"},
        {u"·−·· •—•", u"LR"},
        {u"._ __ ...-", u"AMV"},
        {u".-\r\n-...\n\r-.-.", u"A\nB\n\nC"},
        {u" .- / ", u"A "},
        // Blanks at the edges of a line separate nothing; "/" there is still a word gap.
        {u"   ... --- ...   ", u"SOS"},
        {u"\t.-  \r\n  -...\t", u"A\nB"},
        {u"/ .-", u" A"},
        {u"\u2013\u2013 \u2014\u2014 \u2212\u2212", u"MMM"},
        {u"", u""},
    };
    for (const auto& [Morse, Text] : Cases) {
        const TDecodedMorse Decoded = DecodeMorse(Morse);
        EXPECT_EQ(Decoded.Text, Text);
        EXPECT_TRUE(Decoded.Unknown.empty());
    }
}

TEST(MorseDecoder, UnknownCodesAreQuestionMarksWithLineAndColumn)
{
    const TDecodedMorse Decoded = DecodeMorse(u"... ........ ---\r\n.-.-.-.- / x.- 😀 ·\n--.--", Latin);
    EXPECT_EQ(Decoded.Text, u"S?O\n? ??E\nЪ");
    const std::vector<TUnknownMorseCode> Expected = {
        {1, 5, u"........"}, {2, 1, u".-.-.-.-"}, {2, 12, u"x.-"}, {2, 16, u"😀"}};
    EXPECT_EQ(Decoded.Unknown, Expected);
    EXPECT_EQ(UnknownMorseCodeMessage(Decoded.Unknown[0]), "Unknown Morse code \"........\" at line 1, column 5.");
    EXPECT_EQ(UnknownMorseCodeMessage(Decoded.Unknown[3]), "Unknown Morse code \"\xF0\x9F\x98\x80\" at line 2, column 16.");
}

} // namespace
} // namespace vossik
