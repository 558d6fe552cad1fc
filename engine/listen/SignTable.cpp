// The sign table: every code of the text decoder's table decoded once for the alphabet, plus the prosigns.
#include "SignTable.h"

#include "MorseSequence.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace vossik {

namespace {

constexpr std::size_t TableSize = std::size_t(2) << TPackedCode::MaxLength;

// Prosigns: codes no character has, sent as one sign. A code a character has prints as that character.
const std::pair<const char*, const char16_t*> Prosigns[] = {
    {".-.-.", u"<AR>"}, {".-...", u"<AS>"},  {"-...-.-", u"<BK>"}, {"-...-", u"<BT>"},      {"-.-.-", u"<CT>"},
    {"........", u"<HH>"}, {"...-.-", u"<SK>"}, {"...-.", u"<SN>"}, {"...---...", u"<SOS>"},
};

TPackedCode Pack(const std::string& Code)
{
    TPackedCode Packed;
    for (const char Element : Code)
        Packed = Packed.Then(Element == '-');
    return Packed;
}

} // namespace

std::size_t TPackedCode::Length() const
{
    return std::size_t(std::bit_width(FValue)) - 1;
}

TPackedCode TPackedCode::Then(bool Dash) const
{
    TPackedCode Next = *this;
    if (Length() < MaxLength)
        Next.FValue = std::uint16_t(FValue << 1 | (Dash ? 1 : 0));
    return Next;
}

std::string TPackedCode::Text() const
{
    std::string Code;
    for (std::size_t Bit = Length(); Bit-- > 0;)
        Code += (FValue >> Bit & 1) ? '-' : '.';
    return Code;
}

TSignTable::TSignTable(TMorseAlphabet Alphabet) : FSigns(TableSize), FPrefixes(TableSize, false)
{
    // The letters are the text decoder's: every code of the table, decoded in one go for this alphabet.
    std::vector<std::string> Codes;
    for (const auto& [Key, Code] : BuildMorseMap())
        if (Code.size() <= TPackedCode::MaxLength && std::find(Codes.begin(), Codes.end(), Code) == Codes.end())
            Codes.push_back(Code);
    std::u16string Joined;
    for (const std::string& Code : Codes) {
        Joined.append(Code.begin(), Code.end());
        Joined += u' ';
    }
    const std::u16string Letters = DecodeMorse(Joined, Alphabet).Text;
    for (std::size_t I = 0; I < Codes.size() && I < Letters.size(); ++I)
        FSigns[Pack(Codes[I]).Value()] = std::u16string(1, Letters[I]);
    for (const auto& [Code, Sign] : Prosigns)
        if (FSigns[Pack(Code).Value()].empty())
            FSigns[Pack(Code).Value()] = Sign;
    for (std::size_t Value = 2; Value < TableSize; ++Value)
        if (!FSigns[Value].empty())
            for (std::size_t Prefix = Value; Prefix > 1; Prefix >>= 1)
                FPrefixes[Prefix] = true;
}

} // namespace vossik
