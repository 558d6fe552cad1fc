// Band noise: the filter's design, its calibration to unit power in the band, and the per-sample loop.
#include "BandNoise.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace vossik {

namespace {

// A fourth-order Butterworth filter is two biquads with these quality factors.
constexpr double ButterworthQ[2] = {0.54119610014619698, 1.3065629648763766};
// Each draw sums four uniform numbers in [-1, 1): variance 4 * 1/3, magnitude below 4.
constexpr double DrawVariance = 4.0 / 3.0, DrawPeak = 4.0;
// The calibration integrates the filter's power over the band in this many steps, and sums the impulse
// response over this many seconds, by which it has died away below any sample's resolution.
constexpr int BandSteps = 8192;
constexpr double ImpulseSeconds = 0.5;

} // namespace

TBandNoise::TBandNoise(std::int32_t SampleRate, std::uint64_t Seed) : FRandom(Seed)
{
    // Biquads from the usual bilinear-transform design (a high-pass, then a low-pass, per Q).
    for (int I = 0; I < 4; ++I) {
        const bool HighPass = I < 2;
        const double W = 2 * std::numbers::pi * (HighPass ? NoiseBandLowHz : NoiseBandHighHz) / SampleRate;
        const double Alpha = std::sin(W) / (2 * ButterworthQ[I % 2]), Cos = std::cos(W);
        const double A0 = 1 + Alpha;
        TBiquad& S = FSections[I];
        S.B0 = (HighPass ? (1 + Cos) / 2 : (1 - Cos) / 2) / A0;
        S.B1 = (HighPass ? -(1 + Cos) : 1 - Cos) / A0;
        S.B2 = S.B0;
        S.A1 = -2 * Cos / A0;
        S.A2 = (1 - Alpha) / A0;
    }
    // The power of the filtered noise within the band: the draw's variance times the filter's power gain
    // averaged over the band's share of the spectrum.
    double BandGain = 0;
    for (int Step = 0; Step < BandSteps; ++Step) {
        const double Hz = NoiseBandLowHz + (NoiseBandHighHz - NoiseBandLowHz) * (Step + 0.5) / BandSteps;
        const std::complex<double> Z = std::polar(1.0, -2 * std::numbers::pi * Hz / SampleRate);
        double Power = 1;
        for (const TBiquad& S : FSections)
            Power *= std::norm((S.B0 + S.B1 * Z + S.B2 * Z * Z) / (1.0 + S.A1 * Z + S.A2 * Z * Z));
        BandGain += Power;
    }
    BandGain *= 2 * (NoiseBandHighHz - NoiseBandLowHz) / SampleRate / BandSteps;
    FScale = 1 / std::sqrt(DrawVariance * BandGain);
    // No sample can pass the largest draw times the sum of the impulse response's magnitudes.
    double Sum = 0;
    for (std::int64_t N = 0; N < std::int64_t(ImpulseSeconds * SampleRate); ++N)
        Sum += std::abs(Filter(N == 0 ? 1.0 : 0.0));
    for (TBiquad& S : FSections)
        S.Z1 = S.Z2 = 0;
    FPeakBound = DrawPeak * Sum * FScale * 1.001;
}

double TBandNoise::Filter(double Input)
{
    // Transposed direct form II, which keeps low-frequency sections accurate in doubles.
    for (TBiquad& S : FSections) {
        const double Output = S.B0 * Input + S.Z1;
        S.Z1 = S.B1 * Input - S.A1 * Output + S.Z2;
        S.Z2 = S.B2 * Input - S.A2 * Output;
        Input = Output;
    }
    return Input;
}

void TBandNoise::Add(float* Out, std::size_t Frames, float Level)
{
    const double Scale = FScale * Level / 32768.0;
    for (std::size_t I = 0; I < Frames; ++I) {
        const std::uint64_t Draw = FRandom.Next();
        const std::int32_t Sum = std::int32_t(std::int16_t(Draw)) + std::int16_t(Draw >> 16) + std::int16_t(Draw >> 32) +
                                 std::int16_t(Draw >> 48);
        Out[I] += static_cast<float>(Filter(double(Sum)) * Scale);
    }
}

} // namespace vossik
