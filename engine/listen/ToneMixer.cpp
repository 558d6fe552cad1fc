// The mixer: one complex product per sample, a sum per output sample, a phasor kept on the unit circle.
#include "ToneMixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vossik {

namespace {
// About 1 ms per baseband sample: fine enough to time a dot at 60 WPM (20 ms) to a few percent.
constexpr double BasebandHz = 1000.0;
} // namespace

TToneMixer::TToneMixer(double SampleRate, double PitchHz)
    : FDecimation(std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(SampleRate / BasebandHz)))),
      FOutputRate(SampleRate / double(FDecimation))
{
    const double Step = 2.0 * std::numbers::pi * PitchHz / SampleRate;
    FStepCos = std::cos(Step);
    FStepSin = std::sin(Step);
}

void TToneMixer::Feed(const float* Samples, std::size_t Count, std::vector<std::complex<float>>& Out)
{
    for (std::size_t I = 0; I < Count; ++I) {
        FSumI += Samples[I] * FCos;
        FSumQ -= Samples[I] * FSin;
        const double Cos = FCos * FStepCos - FSin * FStepSin;
        FSin = FSin * FStepCos + FCos * FStepSin;
        FCos = Cos;
        if (++FSummed == FDecimation) {
            Out.emplace_back(float(FSumI / double(FDecimation)), float(FSumQ / double(FDecimation)));
            FSumI = FSumQ = 0.0;
            FSummed = 0;
            // Once per output sample, a first-order step back to the unit circle, so rounding cannot make
            // the oscillator's level drift over hours.
            const double Fix = 1.5 - 0.5 * (FCos * FCos + FSin * FSin);
            FCos *= Fix;
            FSin *= Fix;
        }
    }
}

} // namespace vossik
