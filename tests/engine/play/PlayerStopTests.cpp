// Stopping and destroying the player wherever playback is, and the termination handler.
#include "PlayerTestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vossik::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One tick is 15.625 ms: notes on at 1 s and 3 s, off at 2 s and 4 s; the pass ends at 5 s
// and the loop point is at 16 s. Every wait is long, so a stop that waits anything out shows.
TMorseSequence SlowTwoNotes()
{
    return {{{64, 64, 3, 1}, {192, 64, 7, 2}}, u"   .   .", 320, 1024, 7500000, 4, 4};
}

enum class TStopAt { BeforeStart, AfterEvents, InsideNoteOnSend };

struct TStopCase {
    const char* Name;
    TStopAt At;
    std::size_t Events;             // recorded events to wait for before the stop
    std::chrono::milliseconds Then; // and how long after them
    bool Loop;
    const char* Calls;
};

class PlayerStop : public ::testing::TestWithParam<TStopCase> {};

TEST_P(PlayerStop, CleansUpAtOnceWithNoHangingNote)
{
    const auto& Case = GetParam();
    TMorsePlayer* Player = nullptr;
    Clock::time_point StoppedAt;
    TRecordedPlayer Play(SlowTwoNotes(), [&](TRecordingMidiOutput& Output) {
        if (Case.At == TStopAt::InsideNoteOnSend)
            Output.OnSend([&](std::uint32_t Message) {
                if ((Message & 0xF0) == 0x90) {
                    StoppedAt = Clock::now();
                    Player->Stop();
                }
            });
    });
    Player = Play.Player.get();
    Player->SetLoopEnabled(Case.Loop);
    if (Case.At == TStopAt::BeforeStart) {
        StoppedAt = Clock::now();
        Player->Stop();
    }
    Player->Start();
    if (Case.At == TStopAt::AfterEvents) {
        ASSERT_TRUE(Play.WaitForEvents(Case.Events));
        std::this_thread::sleep_for(Case.Then);
        StoppedAt = Clock::now();
        Player->Stop();
    }
    Player->WaitFor();

    const auto Events = Play.Events();
    EXPECT_EQ(CallNames(Events), Case.Calls);
    EXPECT_EQ(Player->CurrentDisplayPosition(), -1);
    EXPECT_EQ(Player->ErrorText(), "");
    // Every wait still ahead was at least a second long; the clean-up did not wait for it.
    EXPECT_LT(MsBetween(StoppedAt, Events.back().Time), 900);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerStop,
    ::testing::Values(TStopCase{"BeforeStart", TStopAt::BeforeStart, 0, 0ms, false, "open program reset close"},
                      TStopCase{"DuringStartupDelay", TStopAt::AfterEvents, 2, 0ms, false, "open program reset close"},
                      TStopCase{"WaitingForANote", TStopAt::AfterEvents, 4, 0ms, false, "open program on off reset close"},
                      TStopCase{"WhileANoteSounds", TStopAt::AfterEvents, 3, 0ms, false, "open program on reset close"},
                      TStopCase{"WhileSendingANote", TStopAt::InsideNoteOnSend, 0, 0ms, false, "open program on reset close"},
                      TStopCase{"WaitingForTheEndOfThePass", TStopAt::AfterEvents, 6, 0ms, true,
                                "open program on off on off reset close"},
                      TStopCase{"WaitingForTheLoopPoint", TStopAt::AfterEvents, 6, 1500ms, true,
                                "open program on off on off reset close"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PlayerStopAgain, StopTwiceAndAfterTheEndDoNothingMore)
{
    TRecordedPlayer Play(SingleE());
    Play.Player->Start();
    ASSERT_TRUE(Play.WaitForEvents(3));
    Play.Player->Stop();
    Play.Player->Stop();
    Play.Player->WaitFor();
    Play.Player->Stop();
    Play.Player->WaitFor();
    EXPECT_EQ(CallNames(Play.Events()), "open program on reset close");
    EXPECT_EQ(Play.Player->ErrorText(), "");
}

TEST(PlayerDestroy, DuringPlaybackReturnsAfterTheCleanUp)
{
    std::atomic<int> Terminations = 0;
    TRecordedPlayer Play(SingleE());
    Play.Player->SetLoopEnabled(true);
    Play.Player->SetOnTerminate([&](TMorsePlayer&) { ++Terminations; });
    Play.Player->Start();
    ASSERT_TRUE(Play.WaitForEvents(3));
    Play.Player.reset();
    EXPECT_EQ(CallNames(Play.Events()), "open program on reset close");
    EXPECT_EQ(Terminations, 1);
}

TEST(PlayerDestroy, NeverStartedOpensNothing)
{
    TRecordedPlayer Play(SingleE());
    Play.Player.reset();
    EXPECT_EQ(CallNames(Play.Events()), "");
}

// The handler runs once, after the clean-up, with the final error text.
TEST(PlayerTerminate, HandlerRunsAfterPlaybackHasEnded)
{
    std::string SeenCalls;
    int Calls = 0;
    TRecordedPlayer Play(SingleE(), [](TRecordingMidiOutput& Output) { Output.FailSend(3, 9).Describe(9, "Port gone."); });
    Play.Player->SetOnTerminate([&](TMorsePlayer& Player) {
        ++Calls;
        SeenCalls = CallNames(Play.Events()) + " | " + Player.ErrorText();
    });
    Play.Player->Start();
    Play.Player->WaitFor();
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(SeenCalls, "open program on off reset close | Port gone.");
}

// An owner going away clears the handler; once that returns, the handler never runs.
TEST(PlayerTerminate, ClearedHandlerIsNotCalled)
{
    std::atomic<bool> Called = false;
    TRecordedPlayer Play(SingleE());
    Play.Player->SetOnTerminate([&](TMorsePlayer&) { Called = true; });
    Play.Player->Start();
    ASSERT_TRUE(Play.WaitForEvents(3));
    Play.Player->SetOnTerminate(nullptr);
    Play.Player->Stop();
    Play.Player->WaitFor();
    EXPECT_FALSE(Called);
}

} // namespace
} // namespace vossik::testing
