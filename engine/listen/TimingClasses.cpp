// The timing classes: two-means splits in the logarithm of the length, over a window of the latest runs.
#include "TimingClasses.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vossik {

namespace {

// Enough marks to hold several letters, few enough that a speed drifting over a minute is followed.
constexpr std::size_t MarkWindow = 32, SpaceWindow = 64;
// A split is real when its centres are at least this far apart (ratios): a dash is about three dots
// (hand-sent, two and more); a word gap about 7/3 of a letter gap.
const double MinDashRatio = std::log(1.8), MinWordRatio = std::log(1.6);
// No sender's dash is five dots long.
const double MaxDashRatio = std::log(5.0);
// The spread of each class in the logarithm, as the letter search measures runs (to a step of an eighth of
// a dot, against the tone itself, not a threshold): hand-sent elements vary by a fifth or so, gaps inside
// letters a little more. Wider classes would let the cost of a letter run two letters together whenever a
// gap between them is somewhat short.
constexpr double MarkSpread = 0.18, ElementSpread = 0.2, LongGapSpread = 0.18;
const double Log3 = std::log(3.0), Log7Over3 = std::log(7.0 / 3.0), Log2 = std::log(2.0);
// One in this many of the shortest and of the longest marks is left out when they are split.
constexpr std::size_t TrimmedShare = 10;
// Before anything is heard: 20 WPM, a dot of 60 ms.
const double DefaultDot = std::log(0.06);

struct TSplit {
    double Low, High;
    std::size_t LowCount, HighCount;
};

// Two means of Values (not empty), started at the smallest and largest.
TSplit TwoMeans(const std::vector<double>& Values)
{
    const auto [Min, Max] = std::minmax_element(Values.begin(), Values.end());
    TSplit Split{*Min, *Max, 0, 0};
    for (int Round = 0; Round < 8; ++Round) {
        const double Middle = 0.5 * (Split.Low + Split.High);
        double LowSum = 0.0, HighSum = 0.0;
        Split.LowCount = Split.HighCount = 0;
        for (const double Value : Values) {
            if (Value < Middle) {
                LowSum += Value;
                ++Split.LowCount;
            } else {
                HighSum += Value;
                ++Split.HighCount;
            }
        }
        if (Split.LowCount == 0 || Split.HighCount == 0)
            break;
        Split.Low = LowSum / double(Split.LowCount);
        Split.High = HighSum / double(Split.HighCount);
    }
    return Split;
}

double Mean(const std::vector<double>& Values)
{
    double Sum = 0.0;
    for (const double Value : Values)
        Sum += Value;
    return Sum / double(Values.size());
}

void Push(std::deque<double>& Window, std::size_t Size, double Seconds)
{
    Window.push_back(std::log(std::max(Seconds, 1e-4)));
    if (Window.size() > Size)
        Window.pop_front();
}

double Gauss(double Value, double Centre, double Spread)
{
    const double Z = (Value - Centre) / Spread;
    return -0.5 * Z * Z;
}

} // namespace

TTimingClasses::TTimingClasses()
    : FDot(DefaultDot), FDash(DefaultDot + Log3), FElement(DefaultDot), FLetter(DefaultDot + Log3),
      FWord(DefaultDot + Log3 + Log7Over3)
{
}

double TTimingClasses::Dot() const { return std::exp(FDot); }
double TTimingClasses::Dash() const { return std::exp(FDash); }
double TTimingClasses::Unit() const { return std::exp(0.5 * (FDot + FElement)); }
double TTimingClasses::WordGap() const { return std::exp(FWord); }

void TTimingClasses::Forget()
{
    FMarks.clear();
    FSpaces.clear();
}

void TTimingClasses::AddMark(double Seconds)
{
    const bool First = !std::exchange(FHeardMark, true);
    Push(FMarks, MarkWindow, Seconds);
    if (First) {
        // One mark alone is taken for a dot; the gaps and marks after it correct that.
        FDot = FMarks.back();
        FDash = FDot + Log3;
        FElement = FDot;
        FLetter = FDot + Log3;
        FWord = FLetter + Log7Over3;
        return;
    }
    LearnMarks();
    // Which spaces are near a dot depends on the dot: split them again when it moves.
    if (!FSpaces.empty())
        LearnSpaces();
}

void TTimingClasses::AddSpace(double Seconds)
{
    Push(FSpaces, SpaceWindow, Seconds);
    LearnSpaces();
}

void TTimingClasses::LearnMarks()
{
    // The shortest and longest tenth are left out of the split: a burst of noise taken for a mark, or two
    // marks run together in a fade, would otherwise be a class of their own and move the dot far off.
    std::vector<double> Marks(FMarks.begin(), FMarks.end());
    std::sort(Marks.begin(), Marks.end());
    const std::size_t Trim = Marks.size() / TrimmedShare;
    Marks = std::vector<double>(Marks.begin() + static_cast<std::ptrdiff_t>(Trim), Marks.end() - static_cast<std::ptrdiff_t>(Trim));
    TSplit Split = TwoMeans(Marks);
    // Classes further apart than a dash from a dot are bursts of noise against elements: the short ones go,
    // and what is left is split again.
    while (Split.LowCount > 0 && Split.HighCount > 1 && Split.High - Split.Low > MaxDashRatio) {
        Marks.erase(Marks.begin(), Marks.begin() + static_cast<std::ptrdiff_t>(Split.LowCount));
        Split = TwoMeans(Marks);
    }
    if (Split.LowCount > 0 && Split.HighCount > 0 && Split.High - Split.Low >= MinDashRatio) {
        FDot = Split.Low;
        FDash = Split.High;
        FSettled = true;
        return;
    }
    // One class only (a run of E, I, S, H or of T, M, O): it is whichever it is nearer to, keeping the
    // ratio learned so far; the gaps inside letters, which are as long as dots, settle the first guess.
    const double Centre = Mean(Marks), Ratio = FDash - FDot;
    bool Dashes = std::abs(Centre - FDash) < std::abs(Centre - FDot);
    if (!FSettled && FMarks.size() <= 3 && !FSpaces.empty())
        Dashes = Centre - *std::min_element(FSpaces.begin(), FSpaces.end()) > Log2;
    FDot = Dashes ? Centre - Ratio : Centre;
    FDash = FDot + Ratio;
}

void TTimingClasses::LearnSpaces()
{
    // Gaps inside letters are near a dot; the rest are letter or word gaps.
    const double Limit = FDot + Log2;
    std::vector<double> Short, Long;
    for (const double Space : FSpaces)
        (Space < Limit ? Short : Long).push_back(Space);
    FElement = Short.empty() ? FDot : Mean(Short);
    if (Long.empty())
        return;
    const TSplit Split = TwoMeans(Long);
    if (Split.LowCount > 0 && Split.HighCount > 0 && Split.High - Split.Low >= MinWordRatio) {
        FLetter = Split.Low;
        FWord = Split.High;
        FLetterGaps = FWordGaps = true;
        return;
    }
    // One class only: the one it is nearer to, the other kept at least the standard ratio away, or put at
    // that ratio while it has not been seen.
    const double Centre = Mean(Long);
    const bool Words = FLetterGaps || FWordGaps ? std::abs(Centre - FWord) < std::abs(Centre - FLetter) : Centre - FElement > std::log(5.0);
    if (Words) {
        FWord = Centre;
        FLetter = FLetterGaps ? std::min(FLetter, Centre - Log7Over3) : Centre - Log7Over3;
        FWordGaps = true;
    } else {
        FLetter = Centre;
        FWord = FWordGaps ? std::max(FWord, Centre + Log7Over3) : Centre + Log7Over3;
        FLetterGaps = true;
    }
}

double TTimingClasses::Density(double Value, double Centre, double Spread) const
{
    // A log-normal density, as a share of a dot's at its centre: a class spread over longer lengths (a
    // dash against a dot, a word gap against a gap inside a letter) is that much less likely at each.
    return Gauss(Value, Centre, Spread) - std::log(Spread / MarkSpread) - (Centre - 0.5 * (FDot + FElement));
}

double TTimingClasses::MarkScore(double Seconds, bool Dash) const
{
    return Density(std::log(std::max(Seconds, 1e-4)), Dash ? FDash : FDot, MarkSpread);
}

double TTimingClasses::SpaceScore(double Seconds, TGapClass Class) const
{
    const double Value = std::log(std::max(Seconds, 1e-4));
    switch (Class) {
    case TGapClass::gcElement: return Density(Value, FElement, ElementSpread);
    case TGapClass::gcLetter: return Density(Value, FLetter, LongGapSpread);
    // A pause is a word gap of any length.
    case TGapClass::gcWord: return Density(std::min(Value, FWord), FWord, LongGapSpread);
    }
    return 0.0;
}

} // namespace vossik
