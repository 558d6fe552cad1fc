// A JACK server of the test's own with a MIDI port that records every message it receives.
#pragma once

#include <RtMidi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <vector>

namespace vossik::testing {

using TMidiMessage = std::vector<unsigned char>;

// The server runs with the dummy driver for as long as the fixture, and is stopped by its id;
// every client started meanwhile, in this process or a child, finds it through the environment.
// The port is named VossikTestSynth:in, so the output name "vossiktestsynth" picks it.
class JackMidiPort : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::vector<TMidiMessage> Received();
    std::vector<std::chrono::steady_clock::time_point> Arrivals();
    // Waits until a note on has arrived, at most 30 s; true if one has.
    bool WaitForNoteOn();
    // Waits until what arrived ends with All Notes Off on every channel after at least one note
    // on: the output was silenced as it closed. At most 10 s; true if it does.
    bool WaitForSilencedEnd();

private:
    bool ServerExited();
    static bool ServerIsUp();
    bool WaitFor(std::chrono::milliseconds Timeout, bool (*Done)(const std::vector<TMidiMessage>&));

    pid_t FServer = 0;
    std::unique_ptr<RtMidiIn> FIn;
    std::mutex FMutex;
    std::vector<TMidiMessage> FReceived;
    std::vector<std::chrono::steady_clock::time_point> FArrivals;
};

} // namespace vossik::testing
