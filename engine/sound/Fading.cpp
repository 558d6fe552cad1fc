// Fading: control points of a cosine in decibels, with the gain interpolated between them.
#include "Fading.h"

#include <cmath>
#include <numbers>

namespace vossik {

namespace {
// The gain is exact at every control point, this many samples apart: under a millisecond at any rate,
// far finer than the slowest fade can show.
constexpr std::size_t Stride = 32;
} // namespace

TFading::TFading(double DepthDb, double RateHz, std::int32_t SampleRate, std::uint64_t Seed)
    : FDepthDb(DepthDb), FRateHz(RateHz), FSampleRate(SampleRate), FRandom(Seed)
{
    NextSwing();
    FPhase = FRandom.Unit();
    FGain = FTarget = static_cast<float>(GainAt(FPhase));
}

double TFading::GainAt(double Phase) const
{
    const double Db = -FDepthDb * (1 - std::cos(2 * std::numbers::pi * Phase)) / 2;
    return std::pow(10.0, Db / 20);
}

void TFading::NextSwing()
{
    const double Seconds = (0.7 + 0.6 * FRandom.Unit()) / FRateHz;
    FStep = double(Stride) / (Seconds * FSampleRate);
}

void TFading::Apply(float* Samples, std::size_t Frames)
{
    for (std::size_t I = 0; I < Frames; ++I) {
        if (FLeft == 0) {
            // The next control point; a swing ends exactly on a peak, where the next one starts. The gain
            // lands on each point exactly, so the steps' rounding never adds up.
            FGain = FTarget;
            FPhase += FStep;
            if (FPhase >= 1) {
                FPhase = 0;
                NextSwing();
            }
            FTarget = static_cast<float>(GainAt(FPhase));
            FGainStep = (FTarget - FGain) / Stride;
            FLeft = Stride;
        }
        Samples[I] *= FGain;
        FGain += FGainStep;
        --FLeft;
    }
}

} // namespace vossik

