// Fading (QSB): the slow rise and fall of a signal's strength as the path through the ionosphere changes.
#pragma once

#include "RandomStream.h"

#include <cstddef>
#include <cstdint>

namespace vossik {

inline constexpr double MinFadeDepthDb = 1, MaxFadeDepthDb = 40;
inline constexpr double MinFadeRateHz = 0.02, MaxFadeRateHz = 5, DefaultFadeRateHz = 0.2;

// A gain that swings smoothly between 1 (the peak) and DepthDb below it (the trough), a cosine in decibels.
// Each swing, peak to peak, takes about 1/RateHz seconds: its length is drawn anew from 0.7 to 1.3 times
// that, and the first starts at a random point, so the fade is not a regular beat but always full depth.
// The gain is computed every few samples and interpolated in between: no library call per sample.
// Real-time safe after construction.
class TFading {
public:
    TFading(double DepthDb, double RateHz, std::int32_t SampleRate, std::uint64_t Seed);
    // Multiplies the samples by the gain.
    void Apply(float* Samples, std::size_t Frames);

private:
    double GainAt(double Phase) const;
    void NextSwing();

    double FDepthDb, FRateHz;
    std::int32_t FSampleRate;
    TRandomStream FRandom;
    // The phase runs from 0 to 1 over a swing, by FStep every control point.
    double FPhase = 0, FStep = 0;
    float FGain = 1, FTarget = 1, FGainStep = 0;
    std::size_t FLeft = 0;
};

} // namespace vossik
