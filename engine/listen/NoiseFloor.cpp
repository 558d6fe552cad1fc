// The noise floor: two phasors turning the baseband to either side, block sums, slow means.
#include "NoiseFloor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vossik {

namespace {

// Far enough from the tone that neither it nor its keying (at 60 WPM some 50 Hz wide) reaches the 10 Hz
// measured there; near enough that a receiver's passband is still even.
constexpr double OffsetHz = 100.0, BlockSeconds = 0.1;
// The noise is averaged over this long: it changes slowly, and a block's power scatters widely.
constexpr double AverageSeconds = 3.0;

} // namespace

TNoiseFloor::TNoiseFloor(double Rate)
    : FBlock(std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(BlockSeconds * Rate)))),
      FFollow(1.0 - std::exp(-BlockSeconds / AverageSeconds))
{
    const double Step = 2.0 * std::numbers::pi * OffsetHz / Rate;
    FSides[0].Turn = std::polar(1.0, Step);
    FSides[1].Turn = std::polar(1.0, -Step);
}

void TNoiseFloor::Next(std::complex<float> Sample)
{
    for (TSide& Side : FSides) {
        Side.Sum += std::complex<double>(Sample) * Side.Phasor;
        Side.Phasor *= Side.Turn;
    }
    if (++FFilled < FBlock)
        return;
    FFilled = 0;
    ++FBlocks;
    // A plain mean over the first blocks, then an exponential one.
    const double Weight = std::max(FFollow, 1.0 / double(FBlocks));
    for (TSide& Side : FSides) {
        Side.Variance += Weight * (std::norm(Side.Sum) / double(FBlock) - Side.Variance);
        Side.Sum = 0.0;
        // Back onto the unit circle, so rounding cannot change the phasor's length over hours.
        Side.Phasor /= std::abs(Side.Phasor);
    }
}

double TNoiseFloor::Variance() const
{
    return std::min(FSides[0].Variance, FSides[1].Variance);
}

} // namespace vossik
