// The filter matched to a dot: a moving average of the baseband over about one dot, as an amplitude.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace vossik {

// A moving average of complex baseband samples over Length samples, whose magnitude is the envelope of the
// tone. A rectangular pulse is best found in white noise by a window as long as itself, and a dot is the
// shortest pulse: so the window follows the speed the timing stage learns. Its bandwidth is about
// 1/Length: at 20 WPM some 17 Hz instead of the 2500 Hz the ear gets.
class TMatchedFilter {
public:
    // The window is at most MaxLength - 1 samples long.
    static constexpr std::size_t MaxLength = 400;

    explicit TMatchedFilter(std::size_t Length);

    std::size_t Length() const { return FLength; }
    // Takes effect at once: the average is recomputed over the samples already seen.
    void SetLength(std::size_t Length);
    // The envelope after this sample: |mean of the last Length samples|.
    float Next(std::complex<float> Sample);

private:
    std::vector<std::complex<float>> FHistory;
    std::size_t FLength, FNewest = 0;
    std::complex<double> FSum;
};

} // namespace vossik
