// A small, fast random stream whose numbers are the same on every machine and library version, for
// practice text and band noise that a seed must reproduce.
#pragma once

#include <cstdint>

namespace vossik {

// SplitMix64: a 64-bit counter scrambled by two multiply-xorshift rounds. It passes the usual statistical
// batteries, costs a few cycles a number, and unlike the std:: distributions its output is fixed by this
// code alone. Streams of one seed differ by Stream, so each purpose draws its own numbers and adding a
// draw to one never shifts another.
class TRandomStream {
public:
    explicit TRandomStream(std::uint64_t Seed, std::uint64_t Stream = 0)
        : FState(Seed ^ (Stream * 0xD1B54A32D192ED03ull))
    {
    }

    std::uint64_t Next()
    {
        std::uint64_t Z = (FState += 0x9E3779B97F4A7C15ull);
        Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
        Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
        return Z ^ (Z >> 31);
    }

    // A whole number in 0..Count-1, every one equally likely (the rare draws that would favour the low
    // numbers are drawn again). Count must be at least 1.
    std::uint64_t Below(std::uint64_t Count)
    {
        const std::uint64_t Limit = UINT64_MAX - UINT64_MAX % Count;
        std::uint64_t Value;
        do
            Value = Next();
        while (Value >= Limit);
        return Value % Count;
    }

    // A whole number in Low..High, both included.
    std::int64_t Between(std::int64_t Low, std::int64_t High)
    {
        return Low + static_cast<std::int64_t>(Below(static_cast<std::uint64_t>(High - Low) + 1));
    }

    // A number in [0, 1) with 53 random bits, exact in any IEEE double arithmetic.
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t FState;
};

} // namespace vossik
