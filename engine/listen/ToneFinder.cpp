// The tone finder: an averaged spectrum, its median as the noise level, and a peak that must stand alone.
#include "ToneFinder.h"

#include <algorithm>
#include <cmath>

namespace vossik {

namespace {

// Bins of about 10 Hz: narrow enough that a tone at -9 dB in a 2500 Hz band stands some 10 dB above the
// noise in its bin even when keyed half the time, and short enough (0.1 s) that a few blocks suffice.
constexpr double BinHz = 11.0;
// The spectrum is averaged over about this long, so a signal that starts after a long silence is found as
// quickly as one at the start, and a found tone has been there for a while.
constexpr double AverageSeconds = 2.0;
// A pitch needs at least this much audio behind it, so that a few noisy blocks cannot fake a peak and its
// height over the noise is measured well enough to choose the first filter by.
constexpr double MinSeconds = 1.5;
// The peak must stand 8 dB over the band's median (the noise), and 10 dB over any other peak that is itself
// a signal, 4 dB or more over the median (averaged noise has no bin that high). Notes of music sound
// together at levels within a few dB of each other; a Morse signal is alone in its band or far stronger
// than the rest (--pitch chooses among comparable ones).
constexpr double PeakOverMedian = 6.3, OtherSignalOverMedian = 2.5, PeakOverOthers = 10.0;
// Bins next to the peak belong to it (the Hann window's main lobe and the keying's sidebands); its power is
// measured over the nearest of them.
constexpr std::size_t PeakWidthBins = 4, ToneBins = 2;

std::size_t BlockSize(double SampleRate)
{
    std::size_t Size = 256;
    while (double(Size) < SampleRate / BinHz)
        Size *= 2;
    return Size;
}

} // namespace

TToneFinder::TToneFinder(double SampleRate)
    : FSampleRate(SampleRate), FSpectrum(BlockSize(SampleRate)), FBlock(FSpectrum.Size())
{
}

bool TToneFinder::Feed(const float* Samples, std::size_t Count)
{
    while (Count > 0 && FPitch == 0.0) {
        const std::size_t Take = std::min(Count, FBlock.size() - FFilled);
        std::copy(Samples, Samples + Take, FBlock.begin() + static_cast<std::ptrdiff_t>(FFilled));
        FFilled += Take;
        Samples += Take;
        Count -= Take;
        if (FFilled == FBlock.size()) {
            FFilled = 0;
            AnalyseBlock();
            if (FPitch != 0.0)
                return true;
        }
    }
    return false;
}

void TToneFinder::AnalyseBlock()
{
    FSpectrum.Compute(FBlock.data(), FPower);
    ++FBlocks;
    const double BlockSeconds = double(FBlock.size()) / FSampleRate;
    // A plain mean at first, then an exponential average over AverageSeconds.
    const double Weight = std::max(1.0 / double(FBlocks), std::min(1.0, BlockSeconds / AverageSeconds));
    if (FAverage.empty())
        FAverage.assign(FPower.size(), 0.0);
    for (std::size_t K = 0; K < FPower.size(); ++K)
        FAverage[K] += Weight * (FPower[K] - FAverage[K]);
    if (double(FBlocks) * BlockSeconds < MinSeconds)
        return;

    const double HzPerBin = FSampleRate / double(FBlock.size());
    const auto Low = static_cast<std::size_t>(std::ceil(MinListenPitchHz / HzPerBin));
    const auto High = std::min(FAverage.size() - 2, static_cast<std::size_t>(MaxListenPitchHz / HzPerBin));
    if (Low < 1 || High <= Low + 2 * PeakWidthBins)
        return;
    std::size_t Peak = Low;
    for (std::size_t K = Low; K <= High; ++K)
        if (FAverage[K] > FAverage[Peak])
            Peak = K;
    if (!(FAverage[Peak] > 0.0))
        return;
    std::vector<double> Band(FAverage.begin() + static_cast<std::ptrdiff_t>(Low),
                             FAverage.begin() + static_cast<std::ptrdiff_t>(High) + 1);
    std::nth_element(Band.begin(), Band.begin() + static_cast<std::ptrdiff_t>(Band.size() / 2), Band.end());
    const double Median = Band[Band.size() / 2];
    if (FAverage[Peak] < PeakOverMedian * Median)
        return;
    for (std::size_t K = Low; K <= High; ++K) {
        const bool Beside = K + PeakWidthBins >= Peak && K <= Peak + PeakWidthBins;
        const bool LocalPeak = FAverage[K] >= FAverage[K - 1] && FAverage[K] >= FAverage[K + 1];
        const bool Signal = FAverage[K] >= OtherSignalOverMedian * Median;
        if (!Beside && LocalPeak && Signal && FAverage[K] * PeakOverOthers > FAverage[Peak])
            return;
    }
    // The peak between bins: a parabola through the logarithms of the three bins around it.
    const double Left = std::log(FAverage[Peak - 1] + 1e-30), Centre = std::log(FAverage[Peak]),
                 Right = std::log(FAverage[Peak + 1] + 1e-30);
    const double Curve = Left - 2.0 * Centre + Right;
    const double Offset = Curve < 0.0 ? std::clamp(0.5 * (Left - Right) / Curve, -0.5, 0.5) : 0.0;
    FPitch = (double(Peak) + Offset) * HzPerBin;
    // The tone's power is spread over the bins beside the peak by the window and by the keying: sum them,
    // less the noise they hold.
    double Sum = 0.0;
    for (std::size_t K = Peak - ToneBins; K <= Peak + ToneBins; ++K)
        Sum += FAverage[K];
    FProminence = Median > 0.0 ? std::max(Sum / Median - double(2 * ToneBins + 1), 0.0) : 1e12;
}

} // namespace vossik
