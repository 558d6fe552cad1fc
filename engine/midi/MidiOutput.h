// The MIDI output the player talks to: one small interface over MIDI ports, the built-in synthesizer and test outputs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vossik {

// The operations playback needs. Codes are 0 for success; any other value is an error
// that DescribeError can turn into a text for the user. SendShort only after a successful
// Open; Reset and Close never throw and do nothing when nothing is open.
class TMidiOutput {
public:
    virtual ~TMidiOutput() = default;
    virtual std::uint32_t Open() = 0;
    // Message packs status, data 1 and data 2 as Status + Data1 * 256 + Data2 * 65536.
    virtual std::uint32_t SendShort(std::uint32_t Message) = 0;
    // The message as meant for DueNs on the monotonic clock (std::chrono::steady_clock, in
    // nanoseconds), a time not later than now. An output that places sound in time itself plays
    // it there, so that a sender woken late keeps its rhythm; the others send it at once.
    virtual std::uint32_t SendShortAt(std::uint32_t Message, std::int64_t /*DueNs*/) { return SendShort(Message); }
    // How long after its due time a message sent now is heard: the latency of an output that
    // places sound in time itself, which a display follows to show what is heard. 0 for outputs
    // that play at once.
    virtual std::int64_t HeardAfterNs() const { return 0; }
    // The play was stopped before its end: an output that places sound in time drops the sound it
    // still holds, so that nothing more is heard than a short fade. The others hold nothing.
    virtual void Interrupt() {}
    // Silences every sounding note.
    virtual void Reset() = 0;
    virtual void Close() = 0;
    virtual std::optional<std::string> DescribeError(std::uint32_t Code) const = 0;
};

} // namespace vossik
