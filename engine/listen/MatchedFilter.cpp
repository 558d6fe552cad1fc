// The matched filter: a running sum over a ring of the latest samples.
#include "MatchedFilter.h"

#include <algorithm>
#include <cmath>

namespace vossik {

// The cap of MaxLength - 1 keeps the outgoing sample in the ring: at MaxLength, Next would already
// have overwritten it.
TMatchedFilter::TMatchedFilter(std::size_t Length) : FHistory(MaxLength), FLength(std::clamp<std::size_t>(Length, 1, MaxLength - 1))
{
}

void TMatchedFilter::SetLength(std::size_t Length)
{
    FLength = std::clamp<std::size_t>(Length, 1, MaxLength - 1);
    FSum = 0.0;
    // MaxLength is added first so that the unsigned index cannot go below zero.
    for (std::size_t Back = 0; Back < FLength; ++Back)
        FSum += std::complex<double>(FHistory[(FNewest + MaxLength - Back) % MaxLength]);
}

float TMatchedFilter::Next(std::complex<float> Sample)
{
    FNewest = (FNewest + 1) % MaxLength;
    FHistory[FNewest] = Sample;
    // With a length of 3 and the newest sample in slot 10, slot 7 leaves the sum and 8 to 10 stay.
    const std::complex<float> Oldest = FHistory[(FNewest + MaxLength - FLength) % MaxLength];
    FSum += std::complex<double>(Sample) - std::complex<double>(Oldest);
    const double Re = FSum.real(), Im = FSum.imag();
    return float(std::sqrt(Re * Re + Im * Im) / double(FLength));
}

} // namespace vossik
