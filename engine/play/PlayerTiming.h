// The player's millisecond clock and deadline arithmetic, shared with its tests and timing benchmark.
#pragma once

#include "MorseSequence.h"

#include <chrono>
#include <cmath>
#include <cstdint>

namespace vossik {

// Milliseconds on a clock that never goes back.
inline std::uint64_t PlayerClockMs()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The clock value at which Ticks fall when tick 0 is at Origin. Every deadline is computed
// from the one origin, so rounding never accumulates; halves round to even.
inline std::uint64_t TickDeadline(std::uint64_t Origin, std::uint32_t TempoMicroseconds, std::int64_t Ticks)
{
    const double Ms = std::nearbyint(TempoMicroseconds / (1000.0 * MidiPPQ) * static_cast<double>(Ticks));
    // A double outside the 64-bit range cannot be converted: that is an overflow too.
    if (!(Ms >= -0x1p63 && Ms < 0x1p63))
        throw EIntOverflow();
    std::uint64_t Result;
    if (__builtin_add_overflow(Origin, static_cast<std::int64_t>(Ms), &Result))
        throw EIntOverflow();
    return Result;
}

} // namespace vossik
