// Measures the noise beside the tone, where no keying reaches: its variance per baseband sample.
#pragma once

#include <complex>
#include <cstddef>

namespace vossik {

// The noise that matters lies under the tone, but there it is mixed with the marks, and a mark too weak
// for the key decision to find (in a fade, say) would be counted as noise. Receiver noise is even across a
// few hundred hertz, so it is measured beside the tone instead: the baseband is turned by OffsetHz up and
// down, and each side averaged over blocks of a tenth of a second (10 Hz wide, too narrow to take in the
// tone or its keying). A block's power times its length is the noise's variance per sample; each side's
// is averaged over some seconds, and the quieter side is taken, so another signal on one side does not
// count as noise.
class TNoiseFloor {
public:
    // Rate: baseband samples per second.
    explicit TNoiseFloor(double Rate);

    void Next(std::complex<float> Sample);
    // The variance per sample; 0 until a block has been measured.
    double Variance() const;

private:
    struct TSide {
        std::complex<double> Turn, Phasor = 1.0, Sum;
        double Variance = 0.0;
    };

    const std::size_t FBlock;
    const double FFollow;
    TSide FSides[2];
    std::size_t FFilled = 0, FBlocks = 0;
};

} // namespace vossik
