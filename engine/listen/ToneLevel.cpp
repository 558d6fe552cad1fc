// The tone level: the filter's output power inside marks, averaged, and the running maximum of its output.
#include "ToneLevel.h"

#include "MatchedFilter.h"

#include <algorithm>
#include <cmath>

namespace vossik {

namespace {

// How quickly the steady level follows, in seconds of the outputs it averages (those well inside marks, a
// quarter of the time or so).
constexpr double FollowSeconds = 0.06;
// The peak is taken over this long. The letter search reads 0.2 s behind, so the window reaches a tenth of
// a second past the mark being read and two tenths before it: enough to hold a mark of its own most of the
// time, short enough to follow a fade of 12 dB in less than a second.
constexpr double PeakSeconds = 0.3;
// The signal is fading where the peak is below this share of the steady level; the amplitude stays within
// 12 dB of it.
constexpr double FadingShare = 0.6, DeepestFade = 0.25;
// A peak is a mark's when it stands this far above the noise's deviation over the filter's window: noise
// alone reaches that in a few tenths of a second less than once in a million times, which keeps the gaps
// between words from lowering the level to a burst of noise; a mark in a fade 12 dB deep at +3 dB stands
// some 6 deviations high.
constexpr double PeakOverNoise = 4.0;

} // namespace

TToneLevel::TToneLevel(double Rate)
    : FFollow(1.0 - std::exp(-1.0 / (FollowSeconds * Rate))),
      FWindow(std::max<std::size_t>(1, static_cast<std::size_t>(PeakSeconds * Rate))), FPower(TMatchedFilter::MaxLength)
{
}

void TToneLevel::Next(float Envelope, bool Down, std::size_t Length)
{
    ++FCount;
    while (!FPeaks.empty() && FPeaks.back().second <= Envelope)
        FPeaks.pop_back();
    FPeaks.emplace_back(FCount, Envelope);
    if (FPeaks.front().first + FWindow <= FCount)
        FPeaks.pop_front();

    FNewest = (FNewest + 1) % FPower.size();
    FPower[FNewest] = Envelope * Envelope;
    FHeld = Down == FDown ? FHeld + 1 : 1;
    FDown = Down;
    FLength = Length;
    if (!Down || FHeld < Length + Length / 2)
        return;
    // A plain mean over the first outputs, then an exponential one.
    ++FMarks;
    FMarkPower += std::max(FFollow, 1.0 / double(FMarks)) * (FPower[(FNewest + FPower.size() - Length) % FPower.size()] - FMarkPower);
}

double TToneLevel::Steady(double NoiseVariance) const
{
    return std::sqrt(std::max(FMarkPower - NoiseVariance / double(FLength), 0.0));
}

double TToneLevel::Amplitude(double NoiseVariance) const
{
    // A window between words holds no mark, and its peak is the noise's: then the steady level holds.
    const double Level = Steady(NoiseVariance), Peak = FPeaks.empty() ? 0.0 : FPeaks.front().second;
    if (Peak * Peak < PeakOverNoise * PeakOverNoise * NoiseVariance / double(FLength))
        return Level;
    return std::min(Level, std::max(Peak, DeepestFade * Level));
}

bool TToneLevel::Fading(double NoiseVariance) const
{
    return Amplitude(NoiseVariance) < FadingShare * Steady(NoiseVariance);
}

} // namespace vossik
