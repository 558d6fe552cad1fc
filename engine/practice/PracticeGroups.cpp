// Random groups, callsigns and words drawn from one seeded stream each.
#include "PracticeGroups.h"

#include "EngineError.h"
#include "RandomStream.h"

#include <algorithm>
#include <cmath>

namespace vossik {

namespace {

constexpr std::u16string_view Letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// No country's calls start with Q, which is kept for the Q codes.
constexpr std::u16string_view FirstLetters = u"ABCDEFGHIJKLMNOPRSTUVWXYZ";
constexpr std::u16string_view Digits = u"0123456789";
// Calls that start with a digit start with 2 to 9: 0 and 1 begin none.
constexpr std::u16string_view FirstDigits = u"23456789";

char16_t Pick(TRandomStream& Random, std::u16string_view From)
{
    return From[Random.Below(From.size())];
}

void CheckMaterial(const TPracticeMaterial& Material)
{
    switch (Material.Kind) {
    case TPracticeKind::Groups:
        if (Material.Characters.empty())
            throw EArgumentException("The character set is empty.");
        if (Material.GroupSize.Min < MinGroupSize || Material.GroupSize.Max > MaxGroupSize ||
            Material.GroupSize.Min > Material.GroupSize.Max)
            throw EArgumentException("The group size must be between " + std::to_string(MinGroupSize) + " and " +
                                     std::to_string(MaxGroupSize) + " characters, the smaller first.");
        if (!Material.Weights.empty()) {
            if (Material.Weights.size() != Material.Characters.size())
                throw EArgumentException("Each character needs one weight.");
            double Total = 0;
            for (const double Weight : Material.Weights) {
                if (!(Weight >= 0 && std::isfinite(Weight)))
                    throw EArgumentException("A character's weight must be a number of 0 or more.");
                Total += Weight;
            }
            if (!(Total > 0))
                throw EArgumentException("At least one character needs a weight above 0.");
        }
        break;
    case TPracticeKind::Words:
        if (Material.Words.empty())
            throw EArgumentException("The word list is empty.");
        break;
    case TPracticeKind::Callsigns:
        break;
    }
}

} // namespace

std::u16string MakeCallsign(TRandomStream& Random)
{
    std::u16string Call;
    // Shares of the prefix shapes and suffix lengths, roughly as they are heard on the air.
    const std::uint64_t Shape = Random.Below(20);
    if (Shape < 7) {
        Call += Pick(Random, FirstLetters);
    } else if (Shape < 15) {
        Call += Pick(Random, FirstLetters);
        Call += Pick(Random, Letters);
    } else if (Shape < 18) {
        Call += Pick(Random, FirstLetters);
        Call += Pick(Random, Digits);
    } else {
        Call += Pick(Random, FirstDigits);
        Call += Pick(Random, Letters);
    }
    Call += Pick(Random, Digits);
    const std::uint64_t Length = Random.Below(20);
    const int SuffixLetters = Length < 2 ? 1 : Length < 9 ? 2 : Length < 18 ? 3 : 4;
    for (int I = 0; I < SuffixLetters; ++I)
        Call += Pick(Random, Letters);
    const std::uint64_t Portable = Random.Below(20);
    if (Portable == 0)
        Call += u"/P";
    else if (Portable == 1)
        Call += u"/M";
    return Call;
}

TGroupStream::TGroupStream(const TPracticeMaterial& Material, std::uint64_t Seed)
    : FMaterial(Material), FRandom(std::make_unique<TRandomStream>(Seed))
{
    CheckMaterial(FMaterial);
    if (FMaterial.Kind != TPracticeKind::Groups)
        return;
    double Total = 0;
    for (std::size_t I = 0; I < FMaterial.Characters.size(); ++I) {
        Total += FMaterial.Weights.empty() ? 1.0 : FMaterial.Weights[I];
        FCumulative.push_back(Total);
    }
    // The opening: the whole set shuffled (Fisher-Yates), drawn from the back.
    FOpening = FMaterial.Characters;
    for (std::size_t I = FOpening.size(); I > 1; --I)
        std::swap(FOpening[I - 1], FOpening[FRandom->Below(I)]);
}

TGroupStream::TGroupStream(TGroupStream&&) noexcept = default;
TGroupStream::~TGroupStream() = default;

char16_t TGroupStream::NextCharacter()
{
    if (!FOpening.empty()) {
        const char16_t Character = FOpening.back();
        FOpening.pop_back();
        return Character;
    }
    const double Point = FRandom->Unit() * FCumulative.back();
    const auto Found = std::upper_bound(FCumulative.begin(), FCumulative.end(), Point);
    // A point can land on the very top only through rounding; it belongs to the last character drawn.
    const std::size_t Index = std::min<std::size_t>(Found - FCumulative.begin(), FCumulative.size() - 1);
    return FMaterial.Characters[Index];
}

std::u16string TGroupStream::Next()
{
    switch (FMaterial.Kind) {
    case TPracticeKind::Callsigns:
        return MakeCallsign(*FRandom);
    case TPracticeKind::Words: {
        // The same word twice in a row is drawn again: a learner would take it for a sending error.
        std::size_t Index;
        do
            Index = FRandom->Below(FMaterial.Words.size());
        while (FMaterial.Words.size() > 1 && Index == FPreviousWord);
        FPreviousWord = Index;
        return FMaterial.Words[Index];
    }
    case TPracticeKind::Groups:
        break;
    }
    const auto Size = FRandom->Between(FMaterial.GroupSize.Min, FMaterial.GroupSize.Max);
    std::u16string Group;
    for (std::int64_t I = 0; I < Size; ++I)
        Group += NextCharacter();
    return Group;
}

} // namespace vossik
