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
// Every letter costs this much, and every run: where a run ends is one more thing a reading chooses, so
// readings with more runs than the audio shows must be that much better, and a burst of noise must look
// clearly like a dot to be read as one. The letter's cost is less than one among forty signs would make
// it: more would run two hand-sent letters together whenever the gap between them is somewhat short.
constexpr double LetterCost = 2.0, RunCost = 1.5;
// The cost of a code no sign has, besides its letter's: far less than splitting it into two letters at a
// clean gap inside a letter (whose length fits a letter gap some 20 nats worse), so a code sent as one sign
// stays one ("?" if need be); enough that two letters are not run together into one for a burst of noise
// between them or a somewhat short gap.
constexpr double UnknownCost = 8.0;
// Letters a reading may hold before the best reading's oldest ones are made final anyway, so a character
// is printed within a few letters even when the readings go on disagreeing.
constexpr std::size_t MaxPendingLetters = 4;
// Where the signal fades, a mark may be weaker than the tone's level by up to this many steps of 6 dB (a
// fade of 12 dB against a level that follows only the clearer marks); each step a reading moves costs this
// much.
constexpr std::uint8_t FadeSteps = 2;
constexpr double FadeStepCost = 3.0;
// A gap this many word gaps long is a pause: the best reading's letters are final.
constexpr double PauseWordGaps = 1.4;
// The best reading's runs older than its latest this many are settled.
constexpr std::size_t SettledAfterRuns = 8;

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
    FNext.reserve(BeamWidth);
    FCandidates.reserve(4 * BeamWidth);
    FOrder.reserve(4 * BeamWidth);
    FSettled.reserve(RunLog);
    FReadings.emplace_back();
}

void TLetterSearch::Step(std::int64_t Now, const TToneEvidence& Evidence, const TTimingClasses& Timing, double Amplitude, bool Fading)
{
    FRate = Evidence.Rate();
    FFading = Fading;
    FSettled.clear();
    FCandidates.clear();
    for (std::uint32_t Parent = 0; Parent < FReadings.size(); ++Parent)
        Grow(Parent, Now, Evidence, Timing, Amplitude);
    Keep();
    Settle();
    // A long silence after the best reading's last mark: its letters are final.
    const TReading& Best = FReadings.front();
    if (!Best.Head.InMark && Best.Head.Closed && double(Now - Best.Head.Start) / FRate > PauseWordGaps * Timing.WordGap())
        Commit(Best.History.Count);
}

void TLetterSearch::Grow(std::uint32_t Parent, std::int64_t Now, const TToneEvidence& Evidence, const TTimingClasses& Timing,
                         double Amplitude)
{
    const THead& Head = FReadings[Parent].Head;
    const double Seconds = double(Now - Head.Start) / FRate;
    if (Head.InMark) {
        const auto [Evident, Fade] = MarkEvidence(Head, Now, Evidence);
        const double Heard = Head.Base + Evident;
        // The mark goes on while it can still be a dash; past the dash's length it is ranked as the dash
        // it would be if it ended now, since it can only get worse.
        if (Seconds < MaxMarkSeconds) {
            TCandidate& Going = FCandidates.emplace_back(TCandidate{Head, Parent});
            Going.Head.Score = Heard + (Seconds > Timing.Dash() ? Timing.MarkScore(Seconds, true) : 0.0);
        }
        if (Now > Head.Start)
            for (const bool Dash : {false, true}) {
                TCandidate& Ended = FCandidates.emplace_back(TCandidate{Head, Parent});
                Ended.Head.Base = Heard;
                Ended.Head.Fade = Fade;
                EndMark(Ended, Dash, Now, Timing);
            }
        return;
    }
    TCandidate Gap{Head, Parent};
    // A gap too long to be one inside a letter ends the letter now, so it can be final before the next mark.
    if (!Head.Closed && Timing.SpaceScore(Seconds, TGapClass::gcElement) + ScoreMargin <
                            std::max(Timing.SpaceScore(Seconds, TGapClass::gcLetter), Timing.SpaceScore(Seconds, TGapClass::gcWord))) {
        EndLetter(Gap);
        Gap.Head.Closed = true;
    }
    Gap.Head.Score = Gap.Head.Base;
    FCandidates.push_back(Gap);
    if (Now == Head.Start && !Head.AfterPause)
        return;
    // The next mark starts now.
    for (const TGapClass Class : {TGapClass::gcElement, TGapClass::gcLetter, TGapClass::gcWord}) {
        if (Head.AfterPause ? Class != TGapClass::gcWord : Class == TGapClass::gcElement && Gap.Head.Closed)
            continue;
        TCandidate& Mark = FCandidates.emplace_back(Gap);
        THead& Next = Mark.Head;
        if (!Head.AfterPause) {
            Next.Base += Timing.SpaceScore(Seconds, Class) - RunCost;
            Mark.NewRun = true;
            Mark.Run = {Now, std::int32_t(Now - Head.Start), false};
        }
        if (Class != TGapClass::gcElement) {
            if (!Next.Closed)
                EndLetter(Mark);
            Next.WordGapBefore = Class == TGapClass::gcWord;
            Next.CodeStart = Now;
        }
        Next.InMark = true;
        Next.Levels = Evidence.Levels(Amplitude);
        Next.MaxFade = FFading ? FadeSteps : 0;
        Next.Closed = Next.AfterPause = false;
        Next.Start = Now;
        Next.Score = Next.Base;
    }
}

std::pair<double, std::uint8_t> TLetterSearch::MarkEvidence(const THead& Head, std::int64_t Now, const TToneEvidence& Evidence)
{
    // The mark is weighed at the tone's level and, where the signal fades, at steps of 6 dB below it;
    // moving from the reading's step costs, so a fade is followed at one cost while a single weak burst of
    // noise pays twice.
    std::pair<double, std::uint8_t> Best{-HUGE_VAL, 0};
    TToneEvidence::TLevels Faded = Head.Levels;
    for (std::uint8_t Step = 0; Step <= Head.MaxFade; ++Step) {
        const double Score = Evidence.Mark(Head.Start, Now, Faded) - std::abs(int(Step) - int(Head.Fade)) * FadeStepCost;
        if (Score > Best.first)
            Best = {Score, Step};
        Faded.Gain *= 0.5;
        Faded.Cost *= 0.25;
    }
    return Best;
}

void TLetterSearch::EndMark(TCandidate& Candidate, bool Dash, std::int64_t Now, const TTimingClasses& Timing) const
{
    THead& Head = Candidate.Head;
    Head.Base += Timing.MarkScore(double(Now - Head.Start) / FRate, Dash) - RunCost;
    const bool WasPossible = Head.Code.Empty() || FSigns.IsPrefix(Head.Code);
    Head.Code = Head.Code.Then(Dash);
    if (WasPossible && !FSigns.IsPrefix(Head.Code))
        Head.Base -= UnknownCost;
    Candidate.NewRun = true;
    Candidate.Run = {Now, std::int32_t(Now - Head.Start), true};
    Head.InMark = false;
    Head.Start = Now;
    Head.Score = Head.Base;
}

void TLetterSearch::EndLetter(TCandidate& Candidate) const
{
    THead& Head = Candidate.Head;
    // A code cut short of any sign costs now; one that had left every sign already paid when it did.
    if (!FSigns.IsSign(Head.Code) && FSigns.IsPrefix(Head.Code))
        Head.Base -= UnknownCost;
    Head.Base -= LetterCost;
    Candidate.NewLetter = true;
    Candidate.Letter = {Head.Code, Head.WordGapBefore, Head.CodeStart};
    Head.Code = {};
}

void TLetterSearch::Keep()
{
    // Readings whose runs started at the same place with the same code and state have the same future:
    // only the best of them is kept.
    const auto Key = [&](std::uint32_t Index) {
        const THead& Head = FCandidates[Index].Head;
        return MergeKey(Head.Start, Head.Code, Head.InMark, Head.Closed, Head.AfterPause);
    };
    const auto Score = [&](std::uint32_t Index) { return FCandidates[Index].Head.Score; };
    FOrder.resize(FCandidates.size());
    for (std::uint32_t Index = 0; Index < FOrder.size(); ++Index)
        FOrder[Index] = Index;
    std::sort(FOrder.begin(), FOrder.end(), [&](std::uint32_t A, std::uint32_t B) {
        const std::uint64_t KeyA = Key(A), KeyB = Key(B);
        return KeyA != KeyB ? KeyA < KeyB : Score(A) > Score(B);
    });
    FOrder.erase(std::unique(FOrder.begin(), FOrder.end(), [&](std::uint32_t A, std::uint32_t B) { return Key(A) == Key(B); }),
                 FOrder.end());
    const std::size_t Width = std::min(BeamWidth, FOrder.size());
    std::partial_sort(FOrder.begin(), FOrder.begin() + static_cast<std::ptrdiff_t>(Width), FOrder.end(),
                      [&](std::uint32_t A, std::uint32_t B) { return Score(A) > Score(B); });

    FNext.clear();
    const double Best = Score(FOrder.front());
    for (std::size_t Rank = 0; Rank < Width && Score(FOrder[Rank]) >= Best - ScoreMargin; ++Rank) {
        const TCandidate& Candidate = FCandidates[FOrder[Rank]];
        TReading& Reading = FNext.emplace_back(TReading{Candidate.Head, FReadings[Candidate.Parent].History});
        THistory& History = Reading.History;
        if (Candidate.NewLetter)
            History.Letters[History.Count++] = Candidate.Letter;
        if (Candidate.NewRun) {
            History.NewestRun = std::uint8_t((History.NewestRun + 1) % RunLog);
            History.Runs[History.NewestRun] = Candidate.Run;
            History.RunCount = std::uint8_t(std::min<std::size_t>(History.RunCount + 1u, RunLog));
        }
        // Scores only compare readings: keep them near zero.
        Reading.Head.Base -= Best;
        Reading.Head.Score -= Best;
    }
    std::swap(FReadings, FNext);

    // Letters every reading agrees on are final.
    const THistory& Leader = FReadings.front().History;
    std::size_t Agreed = 0;
    for (bool Agree = true; Agree; Agreed += Agree)
        for (const TReading& Reading : FReadings)
            Agree = Agree && Agreed < Reading.History.Count && Reading.History.Letters[Agreed].Code == Leader.Letters[Agreed].Code &&
                    Reading.History.Letters[Agreed].SpaceBefore == Leader.Letters[Agreed].SpaceBefore;
    const std::size_t Pending = Leader.Count;
    Commit(Pending > MaxPendingLetters ? std::max(Agreed, Pending - MaxPendingLetters) : Agreed);
    // The best reading holds no more than a few letters now; one that holds many more has run far from
    // it and goes, so no reading's letters outgrow their room in the next step.
    FReadings.erase(std::remove_if(FReadings.begin() + 1, FReadings.end(),
                                   [](const TReading& Reading) { return Reading.History.Count + 1u >= MaxLetters; }),
                    FReadings.end());
}

void TLetterSearch::Settle()
{
    // The best reading's runs older than its latest few are settled: the readings that would place them
    // otherwise have long been dropped.
    const THistory& History = FReadings.front().History;
    for (std::size_t Back = History.RunCount; Back-- > SettledAfterRuns;) {
        const TLoggedRun& Run = History.Runs[(History.NewestRun + RunLog - Back) % RunLog];
        if (Run.End > FSettledUntil) {
            FSettled.push_back({double(Run.Length) / FRate, Run.Mark});
            FSettledUntil = Run.End;
        }
    }
}

void TLetterSearch::Commit(std::size_t Count)
{
    if (Count == 0)
        return;
    const std::array<TLetter, MaxLetters> Final = FReadings.front().History.Letters;
    // Readings that disagree with the best one about the final letters are gone.
    std::erase_if(FReadings, [&](const TReading& Reading) {
        if (Reading.History.Count < Count)
            return true;
        for (std::size_t I = 0; I < Count; ++I)
            if (!(Reading.History.Letters[I].Code == Final[I].Code) || Reading.History.Letters[I].SpaceBefore != Final[I].SpaceBefore)
                return true;
        return false;
    });
    for (TReading& Reading : FReadings) {
        THistory& History = Reading.History;
        std::copy(History.Letters.begin() + static_cast<std::ptrdiff_t>(Count), History.Letters.end(), History.Letters.begin());
        History.Count = std::uint8_t(History.Count - Count);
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
    for (std::uint32_t Parent = 0; Parent < FReadings.size(); ++Parent) {
        const THead& Head = FReadings[Parent].Head;
        if (!Head.InMark) {
            TCandidate& Ended = FCandidates.emplace_back(TCandidate{Head, Parent});
            if (!Head.Closed)
                EndLetter(Ended);
            continue;
        }
        for (const bool Dash : {false, true}) {
            TCandidate& Ended = FCandidates.emplace_back(TCandidate{Head, Parent});
            Ended.Head.Base += MarkEvidence(Head, Now, Evidence).first;
            EndMark(Ended, Dash, Now, Timing);
            EndLetter(Ended);
        }
    }
    const auto Best = std::max_element(FCandidates.begin(), FCandidates.end(),
                                       [](const TCandidate& A, const TCandidate& B) { return A.Head.Base < B.Head.Base; });
    TReading Final{Best->Head, FReadings[Best->Parent].History};
    if (Best->NewLetter)
        Final.History.Letters[Final.History.Count++] = Best->Letter;
    Final.Head.Closed = Final.Head.AfterPause = true;
    FReadings.assign(1, Final);
    Commit(Final.History.Count);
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
