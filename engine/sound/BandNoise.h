// Band noise: white noise limited to the 300-2800 Hz band a receiver's filter passes, fast enough for hours of audio.
#pragma once

#include "RandomStream.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vossik {

// The band the noise fills and in which the SNR is measured: 2500 Hz wide.
inline constexpr double NoiseBandLowHz = 300, NoiseBandHighHz = 2800;

// Gaussian-like white noise through a band-pass of two fourth-order Butterworth sections (a high-pass at
// NoiseBandLowHz, a low-pass at NoiseBandHighHz), scaled so its power within the band is exactly 1 on
// average. Each sample costs one random draw (four uniform numbers summed, which the filter makes
// Gaussian) and four biquads: no library call. Because every draw is bounded, so is every sample: never
// above PeakBound(). The same seed gives the same noise. Real-time safe after construction.
class TBandNoise {
public:
    TBandNoise(std::int32_t SampleRate, std::uint64_t Seed);
    // Adds the noise times Level to Out.
    void Add(float* Out, std::size_t Frames, float Level);
    // The greatest magnitude a sample can have.
    double PeakBound() const { return FPeakBound; }

private:
    struct TBiquad {
        double B0, B1, B2, A1, A2;
        double Z1 = 0, Z2 = 0;
    };
    double Filter(double Input);

    std::array<TBiquad, 4> FSections;
    TRandomStream FRandom;
    double FScale = 1, FPeakBound = 0;
};

} // namespace vossik
