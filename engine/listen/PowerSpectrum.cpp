// The power spectrum of one block: Hann window, bit-reversed copy, iterative radix-2 butterflies.
#include "PowerSpectrum.h"

#include "EngineError.h"

#include <cmath>
#include <numbers>

namespace vossik {

// Turns one block of real samples into the powers of the lower half of its spectrum. The
// constructor prepares the tables once and Compute only reads them, but every call overwrites the
// shared FWork, so one object serves one call at a time.
TPowerSpectrum::TPowerSpectrum(std::size_t Size) : FWindow(Size), FTwiddle(Size / 2), FWork(Size), FBitReverse(Size)
{
    if (Size < 2 || (Size & (Size - 1)) != 0)
        throw Exception("The spectrum size must be a power of two.");
    for (std::size_t I = 0; I < Size; ++I)
        FWindow[I] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(I) / double(Size));
    for (std::size_t I = 0; I < Size / 2; ++I)
        FTwiddle[I] = std::polar(1.0, -2.0 * std::numbers::pi * double(I) / double(Size));
    std::size_t Bits = 0;
    while ((std::size_t(1) << Bits) < Size)
        ++Bits;
    // With Size 8 (3 bits), index 1 (001) maps to 4 (100) and 3 (011) to 6 (110).
    for (std::size_t I = 0; I < Size; ++I) {
        std::size_t Reversed = 0;
        for (std::size_t B = 0; B < Bits; ++B)
            Reversed |= ((I >> B) & 1) << (Bits - 1 - B);
        FBitReverse[I] = Reversed;
    }
}

void TPowerSpectrum::Compute(const float* Block, std::vector<double>& Power)
{
    const std::size_t N = Size();
    for (std::size_t I = 0; I < N; ++I)
        FWork[FBitReverse[I]] = {Block[I] * FWindow[I], 0.0};
    for (std::size_t Half = 1; Half < N; Half *= 2) {
        // One twiddle table serves every pass: for N = 8 and Half = 2 the stride is 2, so K = 0
        // and 1 take entries 0 and 2.
        const std::size_t Stride = N / (2 * Half);
        for (std::size_t Start = 0; Start < N; Start += 2 * Half) {
            for (std::size_t K = 0; K < Half; ++K) {
                // Written out: std::complex's operator* checks for infinities on every product.
                const std::complex<double> A = FWork[Start + K + Half], W = FTwiddle[K * Stride];
                const std::complex<double> Odd{A.real() * W.real() - A.imag() * W.imag(),
                                               A.real() * W.imag() + A.imag() * W.real()};
                // Written first, because the next line overwrites the value it needs.
                FWork[Start + K + Half] = FWork[Start + K] - Odd;
                FWork[Start + K] += Odd;
            }
        }
    }
    // For real input the bins above N / 2 mirror those below.
    Power.resize(N / 2 + 1);
    for (std::size_t K = 0; K <= N / 2; ++K)
        Power[K] = std::norm(FWork[K]);
}

} // namespace vossik
