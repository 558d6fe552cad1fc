// A lock-free queue of timed key events from one thread that sends notes to the one audio thread that sounds them.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vossik {

// A key going down or up at a time on the monotonic clock. AllKeys lifts every key. A key going
// down in silence may take a pitch of its own, FrequencyHz (0 keeps the one it had).
struct TKeyEvent {
    static constexpr std::uint8_t AllKeys = 0xFF;
    std::int64_t TimeNs = 0;
    std::uint8_t Key = 0;
    bool Down = false;
    double FrequencyHz = 0;
};

// Single producer, single consumer, fixed capacity: pushing and popping never block and never
// allocate, so the audio thread can read it. Each index is written by one side only.
class TKeyEventRing {
public:
    static constexpr std::size_t Capacity = 256;

    // False when the ring is full: the consumer has stopped reading.
    bool Push(const TKeyEvent& Event)
    {
        const std::size_t Tail = FTail.load(std::memory_order_relaxed);
        if (Tail - FHead.load(std::memory_order_acquire) == Capacity)
            return false;
        FEvents[Tail % Capacity] = Event;
        FTail.store(Tail + 1, std::memory_order_release);
        return true;
    }

    // The oldest event, left in the ring.
    std::optional<TKeyEvent> Peek() const
    {
        const std::size_t Head = FHead.load(std::memory_order_relaxed);
        if (Head == FTail.load(std::memory_order_acquire))
            return std::nullopt;
        return FEvents[Head % Capacity];
    }

    // Drops the event Peek returned.
    void Pop() { FHead.store(FHead.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

private:
    std::array<TKeyEvent, Capacity> FEvents{};
    std::atomic<std::size_t> FHead{0}, FTail{0};
};

} // namespace vossik
