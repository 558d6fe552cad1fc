// The evidence: a ring of running sums and the log of the Bessel function that averages over the phase.
#include "ToneEvidence.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vossik {

namespace {

// No stretch is so clean that its evidence is certain: the tone counts as at most this far above the noise
// in one sample (20 dB, some 37 dB over a dot at 20 WPM, far beyond any doubt), so a clean signal's small
// departures from a steady tone (its edges, a drifting phase) weigh no more than a noisy one's.
constexpr double MaxSampleSnr = 100.0;

// log I0(X) for X >= 0: the series for small X, the asymptotic expansion for large X (both within 1e-4).
double LogBesselI0(double X)
{
    if (X < 3.75) {
        const double T = (X / 3.75) * (X / 3.75);
        return std::log(1.0 + T * (3.5156229 + T * (3.0899424 + T * (1.2067492 + T * (0.2659732 + T * (0.0360768 + T * 0.0045813))))));
    }
    const double T = 3.75 / X;
    const double Poly = 0.39894228 + T * (0.01328592 + T * (0.00225319 + T * (-0.00157565 + T * (0.00916281 +
                        T * (-0.02057706 + T * (0.02635537 + T * (-0.01647633 + T * 0.00392377)))))));
    return X - 0.5 * std::log(X) + std::log(Poly);
}

} // namespace

TToneEvidence::TToneEvidence(double Rate, std::size_t Capacity) : FRate(Rate), FSums(Capacity + 1)
{
}

void TToneEvidence::Add(std::complex<float> Sample)
{
    const std::complex<double> Before = FSums[static_cast<std::size_t>(FSize) % FSums.size()];
    ++FSize;
    FSums[static_cast<std::size_t>(FSize) % FSums.size()] = Before + std::complex<double>(Sample);
}

TToneEvidence::TLevels TToneEvidence::Levels(double Amplitude) const
{
    const double Power = Amplitude * Amplitude, Noise = std::max(FNoise, Power / MaxSampleSnr);
    return Noise > 0.0 ? TLevels{2.0 * Amplitude / Noise, Power / Noise} : TLevels{};
}

std::complex<double> TToneEvidence::Sum(std::int64_t Before) const
{
    return FSums[static_cast<std::size_t>(std::clamp(Before, Oldest(), FSize)) % FSums.size()];
}

double TToneEvidence::Mark(std::int64_t From, std::int64_t To, TLevels Levels) const
{
    if (To <= From)
        return 0.0;
    // Blocks of equal length, as near the block length as the stretch allows: none is left short at the end.
    const std::int64_t Length = To - From, Blocks = std::max<std::int64_t>(1, (Length + FBlock / 2) / FBlock);
    double Score = -double(Length) * Levels.Cost;
    std::complex<double> Before = Sum(From);
    for (std::int64_t Block = 1; Block <= Blocks; ++Block) {
        const std::complex<double> After = Sum(From + Length * Block / Blocks);
        Score += LogBesselI0(Levels.Gain * std::abs(After - Before));
        Before = After;
    }
    return Score;
}

} // namespace vossik
