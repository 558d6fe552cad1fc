// The letter search: readings expanded run by run, merged when they agree, pruned to the best few.
#include "LetterSearch.h"

#include "MorseSequence.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vossik {

namespace {

// Readings kept after each run: enough to carry every split of an ambiguous gap through a letter or two.
constexpr std::size_t BeamWidth = 16;
// Readings this far below the best are dropped: a clean gap read in the wrong class costs about 6, and
// keeping such readings would hold back letters every likely reading agrees on.
constexpr double ScoreMargin = 5.0;
// Letters a reading may hold before the best reading's oldest ones are made final anyway, so a character
// is printed within a few letters even when the readings go on disagreeing.
constexpr std::size_t MaxPendingLetters = 4;
// The cost of a code no sign has, in the timing scores' units (a run nearly three spreads off its class):
// less than reading a clean gap inside a letter as a gap between letters (about 6), so a code sent as one
// sign stays one, "?" if need be; more than the doubt about a gap halfway between the two, which the
// letters it would make settle.
constexpr double UnknownCost = 4.0;
// Codes longer than any sign stop growing; they are unknown anyway.
constexpr std::size_t MaxCodeLength = 10;

// Prosigns: codes no character has, sent as one sign. A code a character has prints as that character.
const std::pair<const char*, const char16_t*> Prosigns[] = {
    {".-.-.", u"<AR>"}, {".-...", u"<AS>"},  {"-...-.-", u"<BK>"}, {"-...-", u"<BT>"},      {"-.-.-", u"<CT>"},
    {"........", u"<HH>"}, {"...-.-", u"<SK>"}, {"...-.", u"<SN>"}, {"...---...", u"<SOS>"},
};

} // namespace

std::string HeardUnknownMessage(const THeardUnknown& Unknown)
{
    char Seconds[32];
    std::snprintf(Seconds, sizeof Seconds, "%.1f", Unknown.Seconds);
    return "Unknown Morse code \"" + Unknown.Code + "\" at " + Seconds + " s.";
}

TLetterSearch::TLetterSearch(TMorseAlphabet Alphabet)
{
    // The letters are the text decoder's: every code of the table, decoded in one go for this alphabet.
    std::vector<std::string> Codes;
    for (const auto& [Key, Code] : BuildMorseMap())
        if (std::find(Codes.begin(), Codes.end(), Code) == Codes.end())
            Codes.push_back(Code);
    std::u16string Joined;
    for (const std::string& Code : Codes) {
        Joined.append(Code.begin(), Code.end());
        Joined += u' ';
    }
    const std::u16string Letters = DecodeMorse(Joined, Alphabet).Text;
    for (std::size_t I = 0; I < Codes.size() && I < Letters.size(); ++I)
        FSigns.emplace(Codes[I], std::u16string(1, Letters[I]));
    for (const auto& [Code, Sign] : Prosigns)
        FSigns.emplace(Code, Sign);
    for (const auto& [Code, Sign] : FSigns)
        for (std::size_t Length = 1; Length <= Code.size(); ++Length)
            FPrefixes.insert(Code.substr(0, Length));
}

void TLetterSearch::Mark(double Seconds, double At, const TTimingClasses& Timing)
{
    if (FReadings.empty())
        FReadings.emplace_back();
    std::vector<TReading> Next;
    Next.reserve(FReadings.size() * 2);
    for (const TReading& Reading : FReadings) {
        for (const bool Dash : {false, true}) {
            TReading& Grown = Next.emplace_back(Reading);
            if (Grown.Code.empty())
                Grown.CodeStart = At;
            const bool WasPossible = Grown.Code.empty() || FPrefixes.contains(Grown.Code);
            if (Grown.Code.size() < MaxCodeLength)
                Grown.Code += Dash ? '-' : '.';
            Grown.Score += Timing.MarkScore(Seconds, Dash);
            if (WasPossible && !FPrefixes.contains(Grown.Code))
                Grown.Score -= UnknownCost;
        }
    }
    Keep(Next);
}

void TLetterSearch::Space(double Seconds, const TTimingClasses& Timing)
{
    std::vector<TReading> Next;
    Next.reserve(FReadings.size() * 3);
    for (const TReading& Reading : FReadings) {
        if (Reading.Code.empty()) {
            Next.push_back(Reading);
            continue;
        }
        for (const TGapClass Class : {TGapClass::gcElement, TGapClass::gcLetter, TGapClass::gcWord}) {
            TReading& Grown = Next.emplace_back(Reading);
            Grown.Score += Timing.SpaceScore(Seconds, Class);
            if (Class != TGapClass::gcElement)
                EndLetter(Grown);
            if (Class == TGapClass::gcWord)
                Grown.WordGapBefore = true;
        }
    }
    Keep(Next);
}

void TLetterSearch::Pause()
{
    if (FReadings.empty())
        return;
    for (TReading& Reading : FReadings)
        if (!Reading.Code.empty())
            EndLetter(Reading);
    auto Best = std::max_element(FReadings.begin(), FReadings.end(),
                                 [](const TReading& A, const TReading& B) { return A.Score < B.Score; });
    TReading Final = std::move(*Best);
    FReadings.assign(1, std::move(Final));
    Commit(FReadings[0].Letters.size());
    FReadings[0].Score = 0.0;
    FReadings[0].WordGapBefore = true;
}

void TLetterSearch::EndLetter(TReading& Reading) const
{
    // A code cut short of any sign costs now; one that had left every sign already paid when it did.
    if (!FSigns.contains(Reading.Code) && FPrefixes.contains(Reading.Code))
        Reading.Score -= UnknownCost;
    Reading.Letters.push_back({Reading.Code, Reading.CodeStart, Reading.WordGapBefore});
    Reading.Code.clear();
    Reading.WordGapBefore = false;
}

void TLetterSearch::Keep(std::vector<TReading>& Candidates)
{
    // Readings that hold the same letters and the same code so far are one reading: keep its best score.
    std::sort(Candidates.begin(), Candidates.end(), [](const TReading& A, const TReading& B) { return A.Score > B.Score; });
    std::unordered_set<std::string> Seen;
    FReadings.clear();
    for (TReading& Reading : Candidates) {
        std::string Key = Reading.Code;
        Key += Reading.WordGapBefore ? '|' : ':';
        for (const TLetter& Letter : Reading.Letters) {
            Key += Letter.SpaceBefore ? '/' : ' ';
            Key += Letter.Code;
        }
        if (Reading.Score < Candidates.front().Score - ScoreMargin || !Seen.insert(std::move(Key)).second)
            continue;
        FReadings.push_back(std::move(Reading));
        if (FReadings.size() == BeamWidth)
            break;
    }
    if (FReadings.empty())
        return;
    // Scores only compare readings: keep them near zero.
    const double Best = FReadings.front().Score;
    for (TReading& Reading : FReadings)
        Reading.Score -= Best;

    // Letters every reading agrees on are final.
    std::size_t Agreed = 0;
    const auto Same = [](const TLetter& A, const TLetter& B) { return A.Code == B.Code && A.SpaceBefore == B.SpaceBefore; };
    for (bool Agree = true; Agree; ) {
        for (const TReading& Reading : FReadings)
            Agree = Agree && Agreed < Reading.Letters.size() && Same(Reading.Letters[Agreed], FReadings[0].Letters[Agreed]);
        Agreed += Agree;
    }
    const std::size_t Pending = FReadings[0].Letters.size();
    Commit(Pending > MaxPendingLetters ? std::max(Agreed, Pending - MaxPendingLetters) : Agreed);
}

void TLetterSearch::Commit(std::size_t Count)
{
    if (Count == 0)
        return;
    const std::vector<TLetter> Final(FReadings[0].Letters.begin(), FReadings[0].Letters.begin() + static_cast<std::ptrdiff_t>(Count));
    // Readings that disagree with the best one about the final letters are gone.
    std::erase_if(FReadings, [&](const TReading& Reading) {
        if (Reading.Letters.size() < Count)
            return true;
        for (std::size_t I = 0; I < Count; ++I)
            if (Reading.Letters[I].Code != Final[I].Code || Reading.Letters[I].SpaceBefore != Final[I].SpaceBefore)
                return true;
        return false;
    });
    for (TReading& Reading : FReadings)
        Reading.Letters.erase(Reading.Letters.begin(), Reading.Letters.begin() + static_cast<std::ptrdiff_t>(Count));
    for (const TLetter& Letter : Final) {
        if (Letter.SpaceBefore && FAnyText)
            FText += u' ';
        const auto Sign = FSigns.find(Letter.Code);
        if (Sign != FSigns.end()) {
            FText += Sign->second;
        } else {
            FText += u'?';
            FUnknown.push_back({Letter.At, Letter.Code});
        }
        FAnyText = true;
    }
}

std::u16string TLetterSearch::TakeText()
{
    return std::exchange(FText, {});
}

std::vector<THeardUnknown> TLetterSearch::TakeUnknown()
{
    return std::exchange(FUnknown, {});
}

} // namespace vossik
