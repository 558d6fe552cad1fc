// The timing classes: the pairs of classes that hold the most runs, in the logarithm of the length, over a window of the latest runs.
#include "TimingClasses.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vossik {

namespace {

// Enough marks to hold several letters, few enough that a speed drifting over a minute is followed.
constexpr std::size_t MarkWindow = 32, SpaceWindow = 64;
// The long class of a pair lies this far above the short one (ratios): a dash about three dots (hand-sent,
// two and more, but no sender's is five), a word gap about 7/3 of a letter gap.
const double MinDashRatio = std::log(1.8), MaxDashRatio = std::log(5.0), MinWordRatio = std::log(1.6),
             MaxWordRatio = std::log(4.0);
// The spread of each class in the logarithm, as the letter search measures runs (to a step of an eighth of
// a dot, against the tone itself, not a threshold): hand-sent elements vary by a fifth or so, gaps inside
// letters a little more. Wider classes would let the cost of a letter run two letters together whenever a
// gap between them is somewhat short.
constexpr double MarkSpread = 0.18, ElementSpread = 0.2, LongGapSpread = 0.18;
const double Log3 = std::log(3.0), Log7Over3 = std::log(7.0 / 3.0), Log2 = std::log(2.0);
// A run belongs to a class within this ratio of its mean: hand-sent lengths vary by some 12 % (gaps 18 %),
// and noise moves the ends of runs by as much again.
const double ClassTolerance = std::log(1.35);
// Before anything is heard: 20 WPM, a dot of 60 ms.
const double DefaultDot = std::log(0.06);

// A class of lengths (logarithms): their mean and how many there are.
struct TClass {
    double Mean = 0.0;
    std::size_t Count = 0;
};

// Two classes of lengths: a short one and, where there is one (Long.Count > 0), a long one between MinRatio
// and MaxRatio times as long, chosen to hold the most values within ClassTolerance of their means; among
// equals the longer. Values that fit neither (noise taken for a run, runs cut in two or run together) then
// stay out, where a mean over them all would move far off. Values is not empty.
std::pair<TClass, TClass> FindClasses(std::vector<double> Values, double MinRatio, double MaxRatio)
{
    std::sort(Values.begin(), Values.end());
    const auto Over = [&](double From, double To) {
        TClass Class;
        for (auto Value = std::lower_bound(Values.begin(), Values.end(), From); Value != Values.end() && *Value <= To; ++Value) {
            Class.Mean += *Value;
            ++Class.Count;
        }
        if (Class.Count > 0)
            Class.Mean /= double(Class.Count);
        return Class;
    };
    const auto Near = [&](double Centre) { return Over(Centre - ClassTolerance, Centre + ClassTolerance); };
    std::pair<TClass, TClass> Best;
    for (const double Candidate : Values) {
        const TClass Short = Near(Candidate), Partners = Over(Short.Mean + MinRatio, Short.Mean + MaxRatio);
        const TClass Long = Partners.Count > 0 ? Near(Partners.Mean) : TClass{};
        if (Short.Count + Long.Count >= Best.first.Count + Best.second.Count)
            Best = {Short, Long};
    }
    return Best;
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
    const auto [Dots, Dashes] = FindClasses(std::vector<double>(FMarks.begin(), FMarks.end()), MinDashRatio, MaxDashRatio);
    if (Dashes.Count > 0) {
        FDot = Dots.Mean;
        FDash = Dashes.Mean;
        FSettled = true;
        return;
    }
    // One class only (a run of E, I, S, H or of T, M, O): it is whichever it is nearer to, keeping the
    // ratio learned so far; the gaps inside letters, which are as long as dots, settle the first guess.
    const double Centre = Dots.Mean, Ratio = FDash - FDot;
    bool AreDashes = std::abs(Centre - FDash) < std::abs(Centre - FDot);
    if (!FSettled && FMarks.size() <= 3 && !FSpaces.empty())
        AreDashes = Centre - *std::min_element(FSpaces.begin(), FSpaces.end()) > Log2;
    FDot = AreDashes ? Centre - Ratio : Centre;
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
    const auto [Letters, Words] = FindClasses(Long, MinWordRatio, MaxWordRatio);
    if (Words.Count > 0) {
        FLetter = Letters.Mean;
        FWord = Words.Mean;
        FLetterGaps = FWordGaps = true;
        return;
    }
    // One class only: word gaps when longer than five gaps inside letters, else letter gaps; the other
    // class at the ratio of 7 to 3, which Farnsworth spacing keeps too.
    const double Centre = Letters.Mean;
    if (Centre - FElement > std::log(5.0)) {
        FWord = Centre;
        FLetter = Centre - Log7Over3;
        FWordGaps = true;
    } else {
        FLetter = Centre;
        FWord = Centre + Log7Over3;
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
