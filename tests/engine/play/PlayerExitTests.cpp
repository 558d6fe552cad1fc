// The running players that an exit() stops: every one is stopped and has silenced its output when the call returns.
#include "PlayerTestKit.h"
#include "RunningPlayers.h"

#include <gtest/gtest.h>

#include <atomic>

namespace vossik::testing {
namespace {

using namespace std::chrono_literals;

// Looping players mid-note, one idle player, and a call made from a worker itself, which must
// not wait for its own end.
TEST(RunningPlayers, StopReturnsOnceEveryRunningOutputIsSilencedAndClosed)
{
    TRecordedPlayer First(SingleE()), Second(SingleE()), Idle(SingleE());
    for (TRecordedPlayer* Play : {&First, &Second}) {
        Play->Player->SetLoopEnabled(true);
        Play->Player->Start();
        ASSERT_TRUE(Play->WaitForEvents(3));
    }
    ASSERT_TRUE(StopRunningPlayers(30s));
    for (TRecordedPlayer* Play : {&First, &Second}) {
        const std::string Calls = CallNames(Play->Events());
        EXPECT_EQ(Calls.substr(0, 16), "open program on ");
        EXPECT_TRUE(Calls.ends_with(" reset close")) << Calls;
    }
    EXPECT_TRUE(Idle.Events().empty());

    std::atomic<bool> FromWorker = false;
    TRecordedPlayer Calling(SingleE(), [&](TRecordingMidiOutput& Output) {
        Output.OnSend([&](std::uint32_t Message) {
            if ((Message & 0xF0) == 0x90)
                FromWorker = StopRunningPlayers(30s);
        });
    });
    Calling.Player->Start();
    Calling.Player->WaitFor();
    EXPECT_TRUE(FromWorker);
    EXPECT_EQ(CallNames(Calling.Events()), "open program on reset close");
}

} // namespace
} // namespace vossik::testing
