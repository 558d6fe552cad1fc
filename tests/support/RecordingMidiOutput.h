// A MIDI output for tests: records every call with its time, fails on request, and can pass calls on to a real output.
#pragma once

#include "MidiOutput.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vossik::testing {

enum class TMidiCall { Open, Send, Reset, Close };

struct TMidiEvent {
    TMidiCall Call;
    std::uint32_t Message; // the packed message of a Send, else 0
    std::uint32_t Result;  // what Open or Send returned, else 0
    std::chrono::steady_clock::time_point Time; // taken as the call began
    std::optional<std::int64_t> DueNs;          // what a timed send was meant for (steady_clock ns)
};

// What an output recorded. The test keeps it while the player owns the output; safe to read
// from any thread while the output records on another.
class TMidiRecording {
public:
    std::vector<TMidiEvent> Events() const;
    // Blocks until at least Count events are recorded or Timeout passes; true if they were.
    bool WaitForEvents(std::size_t Count, std::chrono::milliseconds Timeout) const;
    void Add(const TMidiEvent& Event);

private:
    mutable std::mutex FMutex;
    mutable std::condition_variable FAdded;
    std::vector<TMidiEvent> FEvents;
};

class TRecordingMidiOutput : public TMidiOutput {
public:
    // With Forward, every call also goes to that output, after its time was taken.
    explicit TRecordingMidiOutput(std::shared_ptr<TMidiRecording> Recording, std::unique_ptr<TMidiOutput> Forward = nullptr);

    // Set up before the output is handed over; none of these is thread-safe.
    TRecordingMidiOutput& FailOpen(std::uint32_t Code);
    // The Nth send (counted from 1) returns Code instead of sending.
    TRecordingMidiOutput& FailSend(std::size_t N, std::uint32_t Code);
    // DescribeError returns Text for Code; codes never described have no text.
    TRecordingMidiOutput& Describe(std::uint32_t Code, std::string Text);
    // Runs inside every send, on the sending thread, after it was recorded.
    TRecordingMidiOutput& OnSend(std::function<void(std::uint32_t Message)> Hook);

    std::uint32_t Open() override;
    std::uint32_t SendShort(std::uint32_t Message) override;
    std::uint32_t SendShortAt(std::uint32_t Message, std::int64_t DueNs) override;
    std::int64_t HeardAfterNs() const override { return FForward ? FForward->HeardAfterNs() : 0; }
    void Interrupt() override
    {
        if (FForward)
            FForward->Interrupt();
    }
    void Reset() override;
    void Close() override;
    std::optional<std::string> DescribeError(std::uint32_t Code) const override;

private:
    std::uint32_t Send(std::uint32_t Message, std::optional<std::int64_t> DueNs);

    std::shared_ptr<TMidiRecording> FRecording;
    std::unique_ptr<TMidiOutput> FForward;
    std::uint32_t FOpenCode = 0;
    std::size_t FFailingSend = 0;
    std::uint32_t FSendCode = 0;
    std::size_t FSends = 0;
    std::map<std::uint32_t, std::string> FTexts;
    std::function<void(std::uint32_t)> FOnSend;
};

} // namespace vossik::testing
