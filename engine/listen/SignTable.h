// The signs the letter search can read, by code packed into a number, and which codes can still become one.
#pragma once

#include "MorseDecoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vossik {

// A code of up to MaxLength dots and dashes as a number: a leading 1, then a bit per element (1 for a
// dash), so appending is a shift and every code has its own number below 2^(MaxLength + 1).
class TPackedCode {
public:
    static constexpr std::size_t MaxLength = 10;

    std::uint16_t Value() const { return FValue; }
    bool Empty() const { return FValue == 1; }
    std::size_t Length() const;
    // The code with one more element; codes longer than any sign stop growing (they are unknown anyway).
    TPackedCode Then(bool Dash) const;
    std::string Text() const;
    bool operator==(const TPackedCode&) const = default;

private:
    std::uint16_t FValue = 1;
};

// The text decoder's letters for an alphabet, prosigns (codes no character has, sent as one sign) in angle
// brackets, and whether a code is a sign or the start of one.
class TSignTable {
public:
    explicit TSignTable(TMorseAlphabet Alphabet);

    bool IsSign(TPackedCode Code) const { return !FSigns[Code.Value()].empty(); }
    bool IsPrefix(TPackedCode Code) const { return FPrefixes[Code.Value()]; }
    // The sign's text, empty for a code of no sign.
    const std::u16string& Sign(TPackedCode Code) const { return FSigns[Code.Value()]; }

private:
    std::vector<std::u16string> FSigns;
    std::vector<bool> FPrefixes;
};

} // namespace vossik
