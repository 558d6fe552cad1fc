// The display position of the note being heard, published ahead by the player's thread and read at its own time by the window's.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vossik {

// The player knows each change of the display position when the note is sent; an output that
// places sound in time makes it heard a little later. Changes are kept with the time they are
// heard, and a reader asks what is heard at its present time. One thread writes; any thread
// reads, lock-free. The last Capacity changes are kept, far more than an output's latency holds
// (a change at most every few milliseconds, latencies of a few dozen).
class THeardPosition {
public:
    // Position is heard from HeardNs on the monotonic clock (steady_clock, in nanoseconds). The
    // newest change whose time has come wins, so a change stamped "now" overrides those still ahead.
    void Set(std::int32_t Position, std::int64_t HeardNs)
    {
        const std::size_t Count = FCount.load(std::memory_order_relaxed);
        TChange& Change = FChanges[Count % Capacity];
        Change.Position.store(Position, std::memory_order_relaxed);
        Change.HeardNs.store(HeardNs, std::memory_order_relaxed);
        FCount.store(Count + 1, std::memory_order_release);
    }

    // The position heard at NowNs, or -1 before any change is heard.
    std::int32_t At(std::int64_t NowNs) const
    {
        const std::size_t Count = FCount.load(std::memory_order_acquire);
        const std::size_t Oldest = Count > Capacity ? Count - Capacity : 0;
        for (std::size_t I = Count; I > Oldest; --I) {
            const TChange& Change = FChanges[(I - 1) % Capacity];
            if (Change.HeardNs.load(std::memory_order_relaxed) <= NowNs)
                return Change.Position.load(std::memory_order_relaxed);
        }
        return -1;
    }

private:
    static constexpr std::size_t Capacity = 64;
    struct TChange {
        std::atomic<std::int64_t> HeardNs{0};
        std::atomic<std::int32_t> Position{-1};
    };
    std::array<TChange, Capacity> FChanges;
    std::atomic<std::size_t> FCount{0};
};

} // namespace vossik
