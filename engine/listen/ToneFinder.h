// Finds the pitch of a Morse signal: the one tone between 200 and 1500 Hz that stands well above the rest.
#pragma once

#include "PowerSpectrum.h"

#include <cstddef>
#include <vector>

namespace vossik {

// The band the finder searches, in Hz.
inline constexpr double MinListenPitchHz = 200.0, MaxListenPitchHz = 1500.0;

// Averages the power spectrum of the input over the last two seconds or so, block by block, and reports a
// pitch once one peak in the band is both far above the band's median (a tone, not noise) and well above
// every other peak (one signal, not a chord of music). Until then Pitch() is 0. Once found, the pitch stays:
// the stages after it are tuned to it.
class TToneFinder {
public:
    explicit TToneFinder(double SampleRate);

    // Takes mono samples; returns true when this call found the pitch.
    bool Feed(const float* Samples, std::size_t Count);
    double Pitch() const { return FPitch; }
    // The found tone's power (over the bins around its peak, less their noise) over the band's median bin:
    // its SNR in one bin, averaged over key-down and key-up.
    double Prominence() const { return FProminence; }

private:
    void AnalyseBlock();

    const double FSampleRate;
    TPowerSpectrum FSpectrum;
    std::vector<float> FBlock;
    std::size_t FFilled = 0, FBlocks = 0;
    std::vector<double> FPower, FAverage;
    double FPitch = 0.0, FProminence = 0.0;
};

} // namespace vossik
