// Moves the tone to 0 Hz: I/Q mixing with a rotating phasor and an integrate-and-dump to about 1000 samples a second.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace vossik {

// Multiplies the input by a complex oscillator at the pitch, so the tone becomes a slowly turning phasor
// near 0 Hz, and sums each run of Decimation() products into one baseband sample. The sum is a boxcar whose
// nulls fall on the multiples of the output rate, so neither the mixing's image at twice the pitch nor
// the noise far from the tone folds onto 0 Hz. The oscillator is a phasor turned by one complex product per
// sample and put back on the unit circle now and then: no sine per sample.
class TToneMixer {
public:
    TToneMixer(double SampleRate, double PitchHz);

    // The baseband rate: SampleRate / Decimation(), about 1000 Hz.
    double OutputRate() const { return FOutputRate; }
    std::size_t Decimation() const { return FDecimation; }
    // Appends one baseband sample (the mean of the products) per Decimation() input samples.
    void Feed(const float* Samples, std::size_t Count, std::vector<std::complex<float>>& Out);

private:
    std::size_t FDecimation;
    double FOutputRate;
    double FStepCos, FStepSin, FCos = 1.0, FSin = 0.0;
    double FSumI = 0.0, FSumQ = 0.0;
    std::size_t FSummed = 0;
};

} // namespace vossik
