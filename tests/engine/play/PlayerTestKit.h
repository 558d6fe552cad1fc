// Helpers for the player tests: hand-built sequences, a player on a recording output, and readable call lists.
#pragma once

#include "MorseEngine.h"
#include "RecordingMidiOutput.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vossik::testing {

inline constexpr std::uint8_t TestKey = 72;

// The letter E in Morse mode: one dot at tick 0, a pass of 256 ticks and a cycle of 512.
inline TMorseSequence SingleE()
{
    return {{{0, 64, 0, 0}}, u".", 256, 512, 500000, 4, 4};
}

// "open program on off reset close": the calls in order, sends named by their kind.
inline std::string CallNames(const std::vector<TMidiEvent>& Events)
{
    std::string Names;
    for (const auto& Event : Events) {
        if (!Names.empty())
            Names += ' ';
        switch (Event.Call) {
        case TMidiCall::Open: Names += "open"; break;
        case TMidiCall::Reset: Names += "reset"; break;
        case TMidiCall::Close: Names += "close"; break;
        case TMidiCall::Send:
            if (Event.Message == 0x000050C0u)
                Names += "program";
            else if (Event.Message == (0x640090u | TestKey << 8))
                Names += "on";
            else if (Event.Message == (0x000080u | TestKey << 8))
                Names += "off";
            else
                Names += "send:" + std::to_string(Event.Message);
            break;
        }
    }
    return Names;
}

inline double MsBetween(std::chrono::steady_clock::time_point From, std::chrono::steady_clock::time_point To)
{
    return std::chrono::duration<double, std::milli>(To - From).count();
}

// A player on a recording output; Setup configures the output before the player takes it.
struct TRecordedPlayer {
    std::shared_ptr<TMidiRecording> Recording = std::make_shared<TMidiRecording>();
    std::unique_ptr<TMorsePlayer> Player;

    template <typename TSetup = void (*)(TRecordingMidiOutput&)>
    explicit TRecordedPlayer(const TMorseSequence& Sequence, TSetup Setup = [](TRecordingMidiOutput&) {})
    {
        auto Output = std::make_unique<TRecordingMidiOutput>(Recording);
        Setup(*Output);
        Player = std::make_unique<TMorsePlayer>(Sequence, TestKey, std::move(Output));
    }

    std::vector<TMidiEvent> Events() const { return Recording->Events(); }
    // Waits long enough for any playback the tests run; fails the wait rather than hanging.
    bool WaitForEvents(std::size_t Count) const { return Recording->WaitForEvents(Count, std::chrono::seconds(30)); }
};

} // namespace vossik::testing
