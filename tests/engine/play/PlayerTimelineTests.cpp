// The player's timelines on a recording output: absolute deadlines, the first pass, looping, and switching looping off.
#include "PlayerTestKit.h"
#include "PlayerTiming.h"

#include <gtest/gtest.h>

#include <thread>

namespace vossik::testing {
namespace {

using namespace std::chrono_literals;

// How late a loaded machine may wake a waiting thread. Upper bounds use it only where the
// alternative it rules out lies further away than this.
constexpr double WakeSlackMs = 150;

TEST(PlayerDeadline, RoundsHalvesToEvenFromOneOrigin)
{
    // 500000 us per quarter: 12 ticks are 12.5 ms, 36 ticks 37.5 ms.
    const std::pair<std::int64_t, std::uint64_t> Cases[] = {
        {0, 1000}, {12, 1012}, {36, 1038}, {64, 1067}, {256, 1267}, {512, 1533}, {576, 1600}, {1024, 2067},
    };
    for (const auto& [Ticks, Expected] : Cases)
        EXPECT_EQ(TickDeadline(1000, 500000, Ticks), Expected) << Ticks << " ticks";
    EXPECT_EQ(TickDeadline(1000, 666666, 480), 1667u) << "the tempo's own fraction is kept";
}

TEST(PlayerDeadline, OverflowIsAnError)
{
    EXPECT_THROW(TickDeadline(UINT64_MAX - 10, 500000, 64), EIntOverflow);
    EXPECT_THROW(TickDeadline(10, 500000, -64), EIntOverflow);
    EXPECT_THROW(TickDeadline(0, UINT32_MAX, INT64_MAX), EIntOverflow);
}

// E looping: note on at the origin, off at +67, the second pass at the loop point +533 and its
// note off at +600, the third pass at +1067; the position is published between on and off.
TEST(PlayerTimeline, SingleELoopsAtTheLoopPoint)
{
    std::vector<std::int32_t> PositionsAtSend;
    TMorsePlayer* Player = nullptr;
    TRecordedPlayer Play(SingleE(), [&](TRecordingMidiOutput& Output) {
        Output.OnSend([&](std::uint32_t) { PositionsAtSend.push_back(Player->CurrentDisplayPosition()); });
    });
    Player = Play.Player.get();
    Player->SetLoopEnabled(true);
    Player->Start();
    ASSERT_TRUE(Play.WaitForEvents(7));
    Player->Stop();
    Player->WaitFor();

    const auto Events = Play.Events();
    ASSERT_EQ(CallNames(Events), "open program on off on off on reset close");
    EXPECT_EQ(PositionsAtSend, (std::vector<std::int32_t>{-1, -1, 0, -1, 0, -1}));
    EXPECT_EQ(Player->CurrentDisplayPosition(), -1);
    EXPECT_EQ(Player->ErrorText(), "");

    // Deadlines fall at least 200 ms plus their offset after the program change (the clock
    // counts whole milliseconds, hence 199), and never much later than their offset from the first note.
    const auto Program = Events[1].Time, FirstOn = Events[2].Time;
    const double Offsets[] = {0, 67, 533, 600, 1067};
    for (std::size_t I = 0; I < std::size(Offsets); ++I) {
        const auto Time = Events[2 + I].Time;
        EXPECT_GE(MsBetween(Program, Time), 199 + Offsets[I]) << "event " << 2 + I;
        EXPECT_LT(MsBetween(FirstOn, Time), Offsets[I] + WakeSlackMs) << "event " << 2 + I;
    }
}

// Each note goes out with the deadline it was sent for, exact to the millisecond whenever the
// thread woke, so an output that places sound in time keeps the rhythm; the program change is
// not timed. Later deadlines are compared with the first note off, since the first note's
// correction moves them all alike.
TEST(PlayerTimeline, NotesCarryTheirDeadlines)
{
    TRecordedPlayer Play(SingleE());
    Play.Player->SetLoopEnabled(true);
    Play.Player->Start();
    ASSERT_TRUE(Play.WaitForEvents(7));
    Play.Player->Stop();
    Play.Player->WaitFor();

    const auto Events = Play.Events();
    ASSERT_EQ(CallNames(Events), "open program on off on off on reset close");
    EXPECT_FALSE(Events[1].DueNs) << "program change";
    for (std::size_t I = 2; I <= 6; ++I) {
        ASSERT_TRUE(Events[I].DueNs) << "event " << I;
        EXPECT_EQ(*Events[I].DueNs % 1'000'000, 0) << "a deadline is a whole clock millisecond";
        EXPECT_LE(*Events[I].DueNs, std::chrono::duration_cast<std::chrono::nanoseconds>(Events[I].Time.time_since_epoch()).count()) << "never sent before it is due";
    }
    const auto DueMs = [&](std::size_t I) { return (*Events[I].DueNs - *Events[3].DueNs) / 1'000'000; };
    EXPECT_GE(*Events[3].DueNs - *Events[2].DueNs, 67'000'000);
    EXPECT_EQ(DueMs(4), 466);
    EXPECT_EQ(DueMs(5), 533);
    EXPECT_EQ(DueMs(6), 1000);
}

// E with a pass of 256 ticks (267 ms) and a long cycle of 2048 ticks (2133 ms), so the end of
// the pass and the loop point lie far apart.
TMorseSequence EWithLongCycle()
{
    auto Sequence = SingleE();
    Sequence.LoopTicks = 2048;
    return Sequence;
}

struct TLoopSwitchCase {
    const char* Name;
    bool LoopAtStart;
    std::chrono::milliseconds SwitchOffAfterNoteOn; // negative: never switched
    double EndsAtMs;                                 // offset of the clean-up from the first note on
};

class PlayerLoopSwitch : public ::testing::TestWithParam<TLoopSwitchCase> {};

TEST_P(PlayerLoopSwitch, EndsAtTheEndOfPassOrTheLoopPoint)
{
    const auto& Case = GetParam();
    TRecordedPlayer Play(EWithLongCycle());
    Play.Player->SetLoopEnabled(Case.LoopAtStart);
    Play.Player->Start();
    if (Case.SwitchOffAfterNoteOn >= 0ms) {
        ASSERT_TRUE(Play.WaitForEvents(3));
        std::this_thread::sleep_for(Case.SwitchOffAfterNoteOn);
        Play.Player->SetLoopEnabled(false);
    }
    Play.Player->WaitFor();

    const auto Events = Play.Events();
    ASSERT_EQ(CallNames(Events), "open program on off reset close");
    EXPECT_EQ(Play.Player->ErrorText(), "");
    const double End = MsBetween(Events[2].Time, Events[4].Time);
    EXPECT_GE(MsBetween(Events[1].Time, Events[4].Time), 199 + Case.EndsAtMs);
    EXPECT_LT(End, Case.EndsAtMs + WakeSlackMs);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerLoopSwitch,
                         ::testing::Values(TLoopSwitchCase{"NeverOn", false, -1ms, 267},
                                           TLoopSwitchCase{"OffDuringThePass", true, 0ms, 267},
                                           TLoopSwitchCase{"OffBeforeTheLoopPoint", true, 1000ms, 2133}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A first note after tick 0 and a note of 0 ticks: the zero-length note's off follows its on at once.
TEST(PlayerTimeline, ZeroLengthNoteGetsItsOffRightAfterItsOn)
{
    TMorseSequence Sequence{{{12, 0, 0, 0}, {36, 64, 2, 1}}, u". .", 256, 256, 500000, 4, 4};
    TRecordedPlayer Play(Sequence);
    Play.Player->Start();
    Play.Player->WaitFor();

    const auto Events = Play.Events();
    ASSERT_EQ(CallNames(Events), "open program on off on off reset close");
    EXPECT_LT(MsBetween(Events[2].Time, Events[3].Time), WakeSlackMs);
    EXPECT_GE(MsBetween(Events[1].Time, Events[4].Time), 199 + 38);
    EXPECT_GE(MsBetween(Events[1].Time, Events[6].Time), 199 + 267);
}

} // namespace
} // namespace vossik::testing
