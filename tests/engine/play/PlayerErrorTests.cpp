// How playback ends on errors: an empty sequence, a failing open or send, and arithmetic overflow.
#include "PlayerTestKit.h"

#include <gtest/gtest.h>

namespace vossik::testing {
namespace {

TEST(PlayerErrors, EmptySequenceOpensNothing)
{
    bool Terminated = false;
    TRecordedPlayer Play(TMorseSequence{{}, u"", 448, 448, 500000, 4, 4});
    Play.Player->SetOnTerminate([&](TMorsePlayer&) { Terminated = true; });
    Play.Player->SetLoopEnabled(true);
    Play.Player->Start();
    Play.Player->WaitFor();
    EXPECT_EQ(CallNames(Play.Events()), "");
    EXPECT_TRUE(Terminated);
    EXPECT_EQ(Play.Player->ErrorText(), "");
    EXPECT_EQ(Play.Player->CurrentDisplayPosition(), -1);
}

struct TFailureCase {
    const char* Name;
    std::size_t FailingSend; // 0: the open fails
    std::uint32_t Code;
    const char* Calls;
    const char* ErrorText;
};

class PlayerFailure : public ::testing::TestWithParam<TFailureCase> {};

// The output describes code 5 only; other codes are reported by number, signed.
TEST_P(PlayerFailure, KeepsTheFirstErrorAndCleansUp)
{
    const auto& Case = GetParam();
    TRecordedPlayer Play(SingleE(), [&](TRecordingMidiOutput& Output) {
        Output.Describe(5, "The synthesizer was unplugged.");
        if (Case.FailingSend == 0)
            Output.FailOpen(Case.Code);
        else
            Output.FailSend(Case.FailingSend, Case.Code);
    });
    Play.Player->SetLoopEnabled(true);
    Play.Player->Start();
    Play.Player->WaitFor();
    EXPECT_EQ(CallNames(Play.Events()), Case.Calls);
    EXPECT_EQ(Play.Player->ErrorText(), Case.ErrorText);
    EXPECT_EQ(Play.Player->CurrentDisplayPosition(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerFailure,
    ::testing::Values(TFailureCase{"OpenDescribed", 0, 5, "open", "The synthesizer was unplugged."},
                      TFailureCase{"OpenUndescribed", 0, 7, "open", "MIDI error 7"},
                      TFailureCase{"OpenCodeAboveSignedRange", 0, 0xFFFFFFFEu, "open", "MIDI error -2"},
                      TFailureCase{"ProgramChange", 1, 5, "open program reset close", "The synthesizer was unplugged."},
                      TFailureCase{"NoteOn", 2, 11, "open program on reset close", "MIDI error 11"},
                      TFailureCase{"NoteOffOfTheSecondPass", 5, 5, "open program on off on off reset close",
                                   "The synthesizer was unplugged."}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A deadline before the clock's zero cannot be represented: playback ends with the overflow
// message after the usual clean-up.
TEST(PlayerErrors, ClockOverflowEndsPlaybackWithItsMessage)
{
    TRecordedPlayer Play(TMorseSequence{{{INT32_MIN, 64, 0, 0}}, u".", 256, 512, UINT32_MAX, 4, 4});
    Play.Player->Start();
    Play.Player->WaitFor();
    EXPECT_EQ(CallNames(Play.Events()), "open program reset close");
    EXPECT_EQ(Play.Player->ErrorText(), "Integer overflow");
}

} // namespace
} // namespace vossik::testing
