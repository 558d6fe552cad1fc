// The letter search: every reading grown by one step, readings that agree on the future merged, the best kept.
#include "LetterSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace vossik {

namespace {

// Readings kept after each step: enough for the few places a run may start or end and the few codes a
// letter may be, over the length of a letter.
constexpr std::size_t BeamWidth = 48;
// Readings this far below the best are dropped.
constexpr double ScoreMargin = 16.0;
// Every letter costs this much (about one among the forty signs), and every run: where a run ends is one
// more thing a reading chooses, so readings with more runs than the audio shows must be that much better.
// A burst of noise must look clearly like a dot to be read as one.
constexpr double LetterCost = 3.7, RunCost = 2.0;
// The cost of a code no sign has, besides its letter's: far less than splitting it into two letters at a
// clean gap inside a letter (whose length fits a letter gap some 20 nats worse), so a code sent as one sign
// stays one ("?" if need be); enough that two letters are not run together into one for a burst of noise
// between them or a somewhat short gap.
constexpr double UnknownCost = 8.0;
// Letters a reading may hold before the best reading's oldest ones are made final anyway, so a character
// is printed within a few letters even when the readings go on disagreeing.
constexpr std::size_t MaxPendingLetters = 4;
// A mark may be weaker than the tone's level by up to this many steps of 6 dB (a fade of 12 dB against a
// level that follows only the clearer marks); each step a reading moves costs this much.
constexpr std::uint8_t FadeSteps = 2;
constexpr double FadeStepCost = 3.0;
// A gap this many word gaps long is a pause: the best reading's letters are final.
constexpr double PauseWordGaps = 1.4;

std::uint64_t MergeKey(std::int64_t Start, TPackedCode Code, bool InMark, bool Closed, bool AfterPause)
{
    return std::uint64_t(Start) << 14 | std::uint64_t(Code.Value()) << 3 | std::uint64_t(InMark) << 2 |
           std::uint64_t(Closed) << 1 | std::uint64_t(AfterPause);
}

} // namespace

std::string HeardUnknownMessage(const THeardUnknown& Unknown)
{
    char Seconds[32];
    std::snprintf(Seconds, sizeof Seconds, "%.1f", Unknown.Seconds);
    return "Unknown Morse code \"" + Unknown.Code + "\" at " + Seconds + " s.";
}

TLetterSearch::TLetterSearch(TMorseAlphabet Alphabet, double OriginSeconds) : FSigns(Alphabet), FOrigin(OriginSeconds)
{
    FReadings.reserve(BeamWidth);
    FCandidates.reserve(4 * BeamWidth);
    FReadings.emplace_back();
}

void TLetterSearch::Step(std::int64_t Now, const TToneEvidence& Evidence, const TTimingClasses& Timing, double Amplitude, bool Fading)
{
    FFading = Fading;
    FRate = Evidence.Rate();
    FCandidates.clear();
    for (const TReading& Reading : FReadings)
        Grow(Reading, Now, Evidence, Timing, Amplitude);
    Keep();
    // A long silence after the best reading's last mark: its letters are final.
    const TReading& Best = FReadings.front();
    if (!Best.InMark && Best.Closed && double(Now - Best.Start) / FRate > PauseWordGaps * Timing.WordGap())
        Commit(Best.Count);
}

void TLetterSearch::Grow(const TReading& Reading, std::int64_t Now, const TToneEvidence& Evidence, const TTimingClasses& Timing,
                         double Amplitude)
{
    const double Seconds = double(Now - Reading.Start) / FRate;
    if (Reading.InMark) {
        const auto [Evident, Fade] = MarkEvidence(Reading, Now, Evidence);
        const double Heard = Reading.Base + Evident;
        // The mark goes on while it can still be a dash; past the dash's length it is ranked as the dash
        // it would be if it ended now, since it can only get worse.
        if (Seconds < MaxMarkSeconds) {
            TReading& Going = FCandidates.emplace_back(Reading);
            Going.Score = Heard + (Seconds > Timing.Dash() ? Timing.MarkScore(Seconds, true) : 0.0);
        }
        if (Now > Reading.Start)
            for (const bool Dash : {false, true}) {
                TReading& Ended = FCandidates.emplace_back(Reading);
                Ended.Base = Heard;
                Ended.Fade = Fade;
                EndMark(Ended, Dash, Now, Timing);
            }
        return;
    }
    TReading& Going = FCandidates.emplace_back(Reading);
    // A gap too long to be one inside a letter ends the letter now, so it can be final before the next mark.
    if (!Going.Closed && Timing.SpaceScore(Seconds, TGapClass::gcElement) + ScoreMargin <
                             std::max(Timing.SpaceScore(Seconds, TGapClass::gcLetter), Timing.SpaceScore(Seconds, TGapClass::gcWord))) {
        EndLetter(Going);
        Going.Closed = true;
    }
    Going.Score = Going.Base;
    const TReading Gap = Going; // may be moved by the growth below
    if (Now == Gap.Start && !Gap.AfterPause)
        return;
    // The next mark starts now.
    for (const TGapClass Class : {TGapClass::gcElement, TGapClass::gcLetter, TGapClass::gcWord}) {
        if (Gap.AfterPause ? Class != TGapClass::gcWord : Class == TGapClass::gcElement && Gap.Closed)
            continue;
        TReading& Mark = FCandidates.emplace_back(Gap);
        if (!Gap.AfterPause)
            Mark.Base += Timing.SpaceScore(Seconds, Class) - RunCost;
        if (Class != TGapClass::gcElement) {
            if (!Mark.Closed)
                EndLetter(Mark);
            Mark.WordGapBefore = Class == TGapClass::gcWord;
            Mark.CodeStart = Now;
        }
        Mark.InMark = true;
        Mark.Levels = Evidence.Levels(Amplitude);
        Mark.MaxFade = FFading ? FadeSteps : 0;
        Mark.Closed = Mark.AfterPause = false;
        Mark.Start = Now;
        Mark.Score = Mark.Base;
    }
}

std::pair<double, std::uint8_t> TLetterSearch::MarkEvidence(const TReading& Reading, std::int64_t Now, const TToneEvidence& Evidence)
{
    // The mark is weighed at the tone's level and at steps of 6 dB below it; moving from the reading's
    // step costs, so a fade is followed at one cost while a single weak burst of noise pays twice.
    std::pair<double, std::uint8_t> Best{-HUGE_VAL, 0};
    TToneEvidence::TLevels Faded = Reading.Levels;
    for (std::uint8_t Step = 0; Step <= Reading.MaxFade; ++Step) {
        const double Score = Evidence.Mark(Reading.Start, Now, Faded) - std::abs(int(Step) - int(Reading.Fade)) * FadeStepCost;
        if (Score > Best.first)
            Best = {Score, Step};
        Faded.Gain *= 0.5;
        Faded.Cost *= 0.25;
    }
    return Best;
}

void TLetterSearch::EndMark(TReading& Reading, bool Dash, std::int64_t Now, const TTimingClasses& Timing) const
{
    Reading.Base += Timing.MarkScore(double(Now - Reading.Start) / FRate, Dash) - RunCost;
    const bool WasPossible = Reading.Code.Empty() || FSigns.IsPrefix(Reading.Code);
    Reading.Code = Reading.Code.Then(Dash);
    if (WasPossible && !FSigns.IsPrefix(Reading.Code))
        Reading.Base -= UnknownCost;
    Reading.InMark = false;
    Reading.Start = Now;
    Reading.Score = Reading.Base;
}

void TLetterSearch::EndLetter(TReading& Reading) const
{
    // A code cut short of any sign costs now; one that had left every sign already paid when it did.
    if (!FSigns.IsSign(Reading.Code) && FSigns.IsPrefix(Reading.Code))
        Reading.Base -= UnknownCost;
    Reading.Base -= LetterCost;
    // A reading that has run this far from the best has long been dropped; the last letter is overwritten
    // rather than written past the end.
    Reading.Letters[std::min<std::size_t>(Reading.Count, MaxLetters - 1)] = {Reading.Code, Reading.WordGapBefore, Reading.CodeStart};
    Reading.Count = std::uint8_t(std::min<std::size_t>(Reading.Count + 1u, MaxLetters));
    Reading.Code = {};
}

void TLetterSearch::Keep()
{
    // Readings whose runs started at the same place with the same code and state have the same future:
    // only the best of them is kept.
    std::vector<TReading>& All = FCandidates;
    const auto Key = [](const TReading& R) { return MergeKey(R.Start, R.Code, R.InMark, R.Closed, R.AfterPause); };
    std::sort(All.begin(), All.end(), [&](const TReading& A, const TReading& B) {
        const std::uint64_t KeyA = Key(A), KeyB = Key(B);
        return KeyA != KeyB ? KeyA < KeyB : A.Score > B.Score;
    });
    All.erase(std::unique(All.begin(), All.end(), [&](const TReading& A, const TReading& B) { return Key(A) == Key(B); }), All.end());
    const std::size_t Width = std::min(BeamWidth, All.size());
    std::partial_sort(All.begin(), All.begin() + static_cast<std::ptrdiff_t>(Width), All.end(),
                      [](const TReading& A, const TReading& B) { return A.Score > B.Score; });
    FReadings.clear();
    const double Best = All.front().Score;
    for (std::size_t I = 0; I < Width && All[I].Score >= Best - ScoreMargin; ++I) {
        TReading& Reading = FReadings.emplace_back(All[I]);
        // Scores only compare readings: keep them near zero.
        Reading.Base -= Best;
        Reading.Score -= Best;
    }

    // Letters every reading agrees on are final.
    const TReading& Leader = FReadings.front();
    std::size_t Agreed = 0;
    for (bool Agree = true; Agree; Agreed += Agree)
        for (const TReading& Reading : FReadings)
            Agree = Agree && Agreed < Reading.Count && Reading.Letters[Agreed].Code == Leader.Letters[Agreed].Code &&
                    Reading.Letters[Agreed].SpaceBefore == Leader.Letters[Agreed].SpaceBefore;
    const std::size_t Pending = Leader.Count;
    Commit(Pending > MaxPendingLetters ? std::max(Agreed, Pending - MaxPendingLetters) : Agreed);
}

void TLetterSearch::Commit(std::size_t Count)
{
    if (Count == 0)
        return;
    const std::array<TLetter, MaxLetters> Final = FReadings.front().Letters;
    // Readings that disagree with the best one about the final letters are gone.
    std::erase_if(FReadings, [&](const TReading& Reading) {
        if (Reading.Count < Count)
            return true;
        for (std::size_t I = 0; I < Count; ++I)
            if (!(Reading.Letters[I].Code == Final[I].Code) || Reading.Letters[I].SpaceBefore != Final[I].SpaceBefore)
                return true;
        return false;
    });
    for (TReading& Reading : FReadings) {
        std::copy(Reading.Letters.begin() + static_cast<std::ptrdiff_t>(Count), Reading.Letters.end(), Reading.Letters.begin());
        Reading.Count = std::uint8_t(Reading.Count - Count);
    }
    for (std::size_t I = 0; I < Count; ++I) {
        const TLetter& Letter = Final[I];
        if (Letter.SpaceBefore && FAnyText)
            FText += u' ';
        if (FSigns.IsSign(Letter.Code)) {
            FText += FSigns.Sign(Letter.Code);
        } else {
            FText += u'?';
            FUnknown.push_back({FOrigin + double(Letter.At) / FRate, Letter.Code.Text()});
        }
        FAnyText = true;
    }
}

void TLetterSearch::Finish(std::int64_t Now, const TToneEvidence& Evidence, const TTimingClasses& Timing)
{
    FRate = Evidence.Rate();
    // Every reading ends here: a mark as a dot or a dash, and the letter being heard.
    FCandidates.clear();
    for (const TReading& Reading : FReadings) {
        if (!Reading.InMark) {
            TReading& Ended = FCandidates.emplace_back(Reading);
            if (!Ended.Closed)
                EndLetter(Ended);
            continue;
        }
        for (const bool Dash : {false, true}) {
            TReading& Ended = FCandidates.emplace_back(Reading);
            const auto [Evident, Fade] = MarkEvidence(Reading, Now, Evidence);
            Ended.Base += Evident;
            Ended.Fade = Fade;
            EndMark(Ended, Dash, Now, Timing);
            EndLetter(Ended);
        }
    }
    const auto Best = std::max_element(FCandidates.begin(), FCandidates.end(),
                                       [](const TReading& A, const TReading& B) { return A.Base < B.Base; });
    if (Best == FCandidates.end())
        return;
    FReadings.assign(1, *Best);
    Commit(FReadings.front().Count);
    FReadings.front().Closed = FReadings.front().AfterPause = true;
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
