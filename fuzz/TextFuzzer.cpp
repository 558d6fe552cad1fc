// Fuzzes what reads outside input: the text reader (UTF-8, UTF-16 with a byte order mark, the final line break, the length limit) and the Morse decoder.
#include "FuzzPromise.h"
#include "MorseEngine.h"
#include "TextDecoding.h"
#include "TextSource.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

using namespace vossik;

namespace {

// The reader on standard input with a small limit, so the limit's edges are reached.
void FuzzReader(FuzzedDataProvider& Data)
{
    const TTextLimit Limit{Data.ConsumeIntegralInRange<std::size_t>(0, 64), "encode"};
    const std::string Bytes = Data.ConsumeRemainingBytesAsString();
    std::istringstream In(Bytes);
    std::u16string Text;
    try {
        Text = ReadText(std::nullopt, "", In, Limit);
    } catch (const Exception&) {
        return;
    }
    Expect(Text.size() <= Limit.Length, "no text beyond the limit");
    // Text read as UTF-8 comes back as the same bytes, without a byte order mark and one final line break.
    const bool Utf16 = Bytes.starts_with("\xFF\xFE") || Bytes.starts_with("\xFE\xFF");
    if (!Utf16) {
        std::string Expected = Bytes.starts_with("\xEF\xBB\xBF") ? Bytes.substr(3) : Bytes;
        if (Expected.ends_with("\r\n"))
            Expected.resize(Expected.size() - 2);
        else if (Expected.ends_with('\n'))
            Expected.pop_back();
        Expect(EncodeUtf8(Text) == Expected, "UTF-8 read back unchanged");
    }
}

// Decoding any text: every line break kept, unknown codes placed inside the text, no blank at a line's edge
// unless a "/" was there.
void FuzzDecoder(FuzzedDataProvider& Data)
{
    const TMorseAlphabet Alphabet = Data.ConsumeBool() ? TMorseAlphabet::maRussian : TMorseAlphabet::maLatin;
    const std::vector<std::uint8_t> Raw = Data.ConsumeRemainingBytes<std::uint8_t>();
    std::u16string Morse(Raw.size() / 2, u'\0');
    for (std::size_t I = 0; I < Morse.size(); ++I)
        Morse[I] = static_cast<char16_t>(Raw[2 * I] | Raw[2 * I + 1] << 8);
    const TDecodedMorse Decoded = DecodeMorse(Morse, Alphabet);

    std::size_t Breaks = 0;
    for (std::size_t I = 0; I < Morse.size(); ++I)
        Breaks += Morse[I] == u'\n' ? !(I > 0 && Morse[I - 1] == u'\r') : Morse[I] == u'\r';
    Expect(static_cast<std::size_t>(std::count(Decoded.Text.begin(), Decoded.Text.end(), u'\n')) == Breaks,
           "every line break kept");
    Expect(static_cast<std::size_t>(std::count(Decoded.Text.begin(), Decoded.Text.end(), u'?')) >= Decoded.Unknown.size(),
           "a question mark for each unknown code");
    const bool HasSlash = Morse.find(u'/') != std::u16string::npos;
    Expect(HasSlash || (!Decoded.Text.starts_with(u' ') && !Decoded.Text.ends_with(u' ')), "no blank at the edges");
    for (const TUnknownMorseCode& Unknown : Decoded.Unknown) {
        Expect(Unknown.Line >= 1 && static_cast<std::size_t>(Unknown.Line) <= Breaks + 1, "line inside the text");
        Expect(Unknown.Column >= 1 && static_cast<std::size_t>(Unknown.Column) <= Morse.size(), "column inside the line");
        Expect(!Unknown.Code.empty(), "an unknown code is not empty");
        UnknownMorseCodeMessage(Unknown);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Bytes, std::size_t Size)
{
    FuzzedDataProvider Data(Bytes, Size);
    if (Data.ConsumeBool())
        FuzzReader(Data);
    else
        FuzzDecoder(Data);
    return 0;
}
