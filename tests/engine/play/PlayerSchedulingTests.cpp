// The player's scheduling class: real-time while it plays where the system grants it, normal again afterwards, and a quiet fallback where it does not.
#include "PlayerTestKit.h"
#include "SchedulingClass.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

namespace vossik::testing {
namespace {

// One note of three seconds (192 ticks of 15.625 ms) at tick 0: a stop while it sounds must not wait it out.
TMorseSequence OneLongNote()
{
    return {{{0, 192, 0, 0}}, u".", 256, 512, 7500000, 4, 4};
}

struct TSchedulingCase {
    const char* Name;
    bool Refused; // the real-time class is taken away, as for a user without the limit
};

class PlayerScheduling : public ::testing::TestWithParam<TSchedulingCase> {};

TEST_P(PlayerScheduling, StopEndsAtOnceAndTheNormalClassComesBack)
{
    std::optional<TRealTimeRefused> Refusal;
    if (GetParam().Refused)
        Refusal.emplace();
    const std::string Expected = RealTimeGranted() ? "SCHED_FIFO 1" : "SCHED_OTHER";
    if (GetParam().Refused) {
        ASSERT_EQ(Expected, "SCHED_OTHER") << "the test could not take the real-time class away";
    }

    // Both hooks run on the worker: the sends while it plays, the handler once playback has ended.
    std::mutex Mutex;
    std::vector<std::string> WhileSending;
    std::string AfterPlayback;
    TRecordedPlayer Play(OneLongNote(), [&](TRecordingMidiOutput& Output) {
        Output.OnSend([&](std::uint32_t) {
            std::lock_guard Lock(Mutex);
            WhileSending.push_back(SchedulingClass());
        });
    });
    Play.Player->SetOnTerminate([&](TMorsePlayer&) {
        std::lock_guard Lock(Mutex);
        AfterPlayback = SchedulingClass();
    });
    ::testing::internal::CaptureStderr();
    Play.Player->Start();
    ASSERT_TRUE(Play.WaitForEvents(3)) << "open, program, note on";
    const auto StoppedAt = std::chrono::steady_clock::now();
    Play.Player->Stop();
    Play.Player->WaitFor();
    const std::string Printed = ::testing::internal::GetCapturedStderr();

    const auto Events = Play.Events();
    EXPECT_EQ(CallNames(Events), "open program on reset close");
    EXPECT_LT(MsBetween(StoppedAt, Events.back().Time), 900) << "the note's remaining seconds were waited out";
    EXPECT_EQ(WhileSending, std::vector<std::string>(2, Expected));
    EXPECT_EQ(AfterPlayback, "SCHED_OTHER");
    EXPECT_EQ(Play.Player->ErrorText(), "");
    EXPECT_EQ(Printed, "") << "a refused class is no news for the user";
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerScheduling,
                         ::testing::Values(TSchedulingCase{"AsTheSystemGrants", false}, TSchedulingCase{"Refused", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace vossik::testing
