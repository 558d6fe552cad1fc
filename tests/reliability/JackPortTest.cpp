// Plays through a real MIDI port: a JACK server on its dummy driver, the player sending to a JACK port, and an RtMidi input receiving every message.
#include "MorseEngine.h"
#include "RecordingMidiOutput.h"

#include <RtMidi.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace std::chrono_literals;
using namespace vossik;
using vossik::testing::TMidiCall;
using vossik::testing::TMidiRecording;
using vossik::testing::TRecordingMidiOutput;

namespace {

using TClock = std::chrono::steady_clock;

struct TReceived {
    TClock::time_point Time;
    std::vector<unsigned char> Bytes;
};

// A JACK server of this test alone, under its own name, stopped by its process id.
class TJackServer {
public:
    TJackServer() : FName("vossik-test-" + std::to_string(getpid()))
    {
        setenv("JACK_NO_START_SERVER", "1", 1);
        setenv("JACK_DEFAULT_SERVER", FName.c_str(), 1);
        const char* Argv[] = {"jackd", "-n", FName.c_str(), "-r", "-d", "dummy", "-r", "44100", "-p", "256", nullptr};
        if (posix_spawnp(&FPid, "jackd", nullptr, nullptr, const_cast<char**>(Argv), environ) != 0)
            FPid = -1;
    }
    ~TJackServer()
    {
        if (FPid <= 0)
            return;
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
    }
    bool Started() const { return FPid > 0; }
    bool Exited() const { int Status; return FPid <= 0 || waitpid(FPid, &Status, WNOHANG) == FPid; }

private:
    std::string FName;
    pid_t FPid = -1;
};

// Receives on a virtual JACK port and keeps every message with its arrival time.
class TJackReceiver {
public:
    TJackReceiver() : FIn(RtMidi::UNIX_JACK, "vossik-receiver")
    {
        FIn.ignoreTypes(false, false, false);
        FIn.setCallback(&TJackReceiver::Receive, this);
        FIn.openVirtualPort("vossik-test-in");
    }
    ~TJackReceiver() { FIn.closePort(); }

    std::vector<TReceived> Messages() const
    {
        std::lock_guard Lock(FMutex);
        return FMessages;
    }

private:
    static void Receive(double, std::vector<unsigned char>* Bytes, void* Self)
    {
        auto& Receiver = *static_cast<TJackReceiver*>(Self);
        std::lock_guard Lock(Receiver.FMutex);
        Receiver.FMessages.push_back({TClock::now(), *Bytes});
    }

    RtMidiIn FIn;
    mutable std::mutex FMutex;
    std::vector<TReceived> FMessages;
};

// True once a JACK client of ours can connect and see the receiver's port.
bool PortVisible()
{
    try {
        RtMidiOut Probe(RtMidi::UNIX_JACK, "vossik-probe");
        const unsigned Count = Probe.getPortCount();
        for (unsigned I = 0; I < Count; ++I)
            if (Probe.getPortName(I).find("vossik-test-in") != std::string::npos)
                return true;
    } catch (const RtMidiError&) {
    }
    return false;
}

std::vector<unsigned char> Unpacked(std::uint32_t Message)
{
    std::vector<unsigned char> Bytes{static_cast<unsigned char>(Message), static_cast<unsigned char>(Message >> 8)};
    if ((Message & 0xE0) != 0xC0)
        Bytes.push_back(static_cast<unsigned char>(Message >> 16));
    return Bytes;
}

TEST(JackPort, EveryMessageArrivesInOrderNearItsSend)
{
    TJackServer Server;
    if (!Server.Started())
        GTEST_SKIP() << "jackd could not be started (is the jackd1 package installed?)";
    std::this_thread::sleep_for(300ms);
    if (Server.Exited())
        GTEST_SKIP() << "jackd exited at once: no JACK server can run here";

    std::unique_ptr<TJackReceiver> Receiver;
    const auto GiveUp = TClock::now() + 10s;
    while (TClock::now() < GiveUp) {
        try {
            Receiver = std::make_unique<TJackReceiver>();
            if (PortVisible())
                break;
        } catch (const RtMidiError&) {
        }
        Receiver.reset();
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(Receiver) << "the JACK server did not come up within 10 s";

    const TMorseSequence Sequence = BuildMorseSequence(u"SOS");
    auto Recording = std::make_shared<TMidiRecording>();
    {
        TMorsePlayer Player(Sequence, 77, std::make_unique<TRecordingMidiOutput>(Recording, CreateMidiOutput("vossik-test-in")));
        Player.Start();
        Player.WaitFor();
        ASSERT_EQ(Player.ErrorText(), "");
    }
    std::this_thread::sleep_for(200ms); // JACK delivers once per period

    std::vector<std::pair<TClock::time_point, std::uint32_t>> Sent;
    for (const auto& Event : Recording->Events())
        if (Event.Call == TMidiCall::Send)
            Sent.emplace_back(Event.Time, Event.Message);
    ASSERT_EQ(Sent.size(), 1 + 2 * Sequence.Notes.size());

    const std::vector<TReceived> Received = Receiver->Messages();
    ASSERT_GE(Received.size(), Sent.size());
    for (std::size_t I = 0; I < Sent.size(); ++I) {
        EXPECT_EQ(Received[I].Bytes, Unpacked(Sent[I].second)) << "message " << I;
        // One JACK period is 5.8 ms; the margin is for a loaded machine, not for the port.
        EXPECT_LT(Received[I].Time - Sent[I].first, 150ms) << "message " << I;
    }
    // What follows is the reset of the output: controller 123, all notes off.
    for (std::size_t I = Sent.size(); I < Received.size(); ++I) {
        ASSERT_EQ(Received[I].Bytes.size(), 3u);
        EXPECT_EQ(Received[I].Bytes[0] & 0xF0, 0xB0);
        EXPECT_EQ(Received[I].Bytes[1], 123);
    }
}

} // namespace
