// How strongly a stretch of the baseband says "the key was down here": a log-likelihood ratio against noise.
#pragma once

#include <algorithm>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vossik {

// Keeps running sums of the latest baseband samples, so the sum over any recent stretch costs one
// subtraction. A stretch keyed down holds the tone at some amplitude A in complex Gaussian noise of
// variance N per sample; its likelihood over that of noise alone, for a block of n samples with sum S and
// a phase of its own, is I0(2A|S|/N) exp(-nA²/N): the filter matched to the block. A stretch is weighed as
// blocks about a unit long, each with its own phase: within a unit the phase stays put even when the
// found pitch is a few hertz off or drifts, and at the SNRs where a unit can be read at all, adding blocks
// without their phases costs little. A key-up stretch is the reference (0). Samples are counted from 0,
// the first one added.
class TToneEvidence {
public:
    // Rate: baseband samples per second. Holds the latest Capacity samples.
    TToneEvidence(double Rate, std::size_t Capacity);

    void Add(std::complex<float> Sample);
    // Samples added so far; stretches may start no earlier than Oldest().
    std::int64_t Size() const { return FSize; }
    std::int64_t Oldest() const { return std::max<std::int64_t>(0, FSize - static_cast<std::int64_t>(FSums.size()) + 1); }
    double Rate() const { return FRate; }
    // The length of the blocks, in samples: about a unit.
    void SetBlock(std::int64_t Samples) { FBlock = std::max<std::int64_t>(1, Samples); }
    // The noise's variance per sample, near the tone's frequency.
    void SetNoise(double Variance) { FNoise = Variance; }

    // What the evidence weighs a mark by: a tone of some amplitude against the noise now. A mark is weighed
    // throughout by the levels in force where it began, so the readings that end it early and those that
    // go on compare on one scale.
    struct TLevels {
        double Gain = 0.0, Cost = 0.0; // 2A/N and A²/N
    };
    TLevels Levels(double Amplitude) const;
    // Log-likelihood ratio of samples [From, To) being key down rather than up; 0 for an empty stretch.
    double Mark(std::int64_t From, std::int64_t To, TLevels Levels) const;

private:
    std::complex<double> Sum(std::int64_t Before) const;

    const double FRate;
    std::vector<std::complex<double>> FSums; // sum of all samples before index i, at i % size
    std::int64_t FSize = 0, FBlock = 1;
    double FNoise = 0.0;
};

} // namespace vossik
