// The power spectrum of one block of samples: a Hann window and a radix-2 FFT, for finding a tone's pitch.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace vossik {

// Computes |X[k]|² for k = 0 .. Size/2 of a Hann-windowed block of Size samples (a power of two).
// The window and the FFT's twiddles are made once, so a block costs only the transform.
class TPowerSpectrum {
public:
    explicit TPowerSpectrum(std::size_t Size);

    std::size_t Size() const { return FWindow.size(); }
    // Block holds Size() samples; Power receives Size()/2 + 1 values.
    void Compute(const float* Block, std::vector<double>& Power);

private:
    std::vector<double> FWindow;
    std::vector<std::complex<double>> FTwiddle, FWork;
    std::vector<std::size_t> FBitReverse;
};

} // namespace vossik
