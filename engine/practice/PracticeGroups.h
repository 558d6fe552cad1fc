// Practice text: random groups of characters, made-up callsigns or words, as many as asked or as fill a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vossik {

class TRandomStream;

// The characters in each random group: MinGroupSize..MaxGroupSize, all groups alike when Min == Max.
struct TGroupSize {
    std::int32_t Min = 5, Max = 5;
};
inline constexpr std::int32_t MinGroupSize = 1, MaxGroupSize = 20;

enum class TPracticeKind : std::uint8_t { Groups, Callsigns, Words };

// What the groups are made of.
struct TPracticeMaterial {
    TPracticeKind Kind = TPracticeKind::Groups;
    // Groups: the characters to draw from (a checked set, see CheckedCharacterSet), the size of each group
    // and, when not empty, a weight for each character: how often it is drawn beside the others.
    std::u16string Characters;
    TGroupSize GroupSize;
    std::vector<double> Weights;
    // Words: the list to draw from (see BuiltinWords and ParseWordList).
    std::vector<std::u16string> Words;
};

// The groups of one material, one after another, from their own random stream: the same material and seed
// give the same groups, and asking for more never changes the ones before. Random groups start with every
// character of the set once, in random order, so a text of at least as many characters as the set holds
// them all; after that each character is drawn on its own, by its weight.
class TGroupStream {
public:
    // Throws EArgumentException for an empty set or word list, a group size out of range or bad weights.
    TGroupStream(const TPracticeMaterial& Material, std::uint64_t Seed);
    TGroupStream(TGroupStream&&) noexcept;
    ~TGroupStream();
    std::u16string Next();

private:
    char16_t NextCharacter();

    TPracticeMaterial FMaterial;
    std::unique_ptr<TRandomStream> FRandom;
    std::vector<double> FCumulative;
    std::u16string FOpening;
    std::size_t FPreviousWord = SIZE_MAX;
};

// A made-up callsign shaped like real ones: a prefix (one or two letters, a letter and a digit, or a digit
// and a letter), a digit, a suffix of one to four letters, now and then "/P" or "/M": K1ABC, DL4XY, 2E0AAA.
std::u16string MakeCallsign(TRandomStream& Random);

} // namespace vossik
