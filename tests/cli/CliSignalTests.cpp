// vossik-cli playing live on a real JACK port and ended from outside: by a stop signal, or by a reader that goes away.
#include "ChildProcess.h"
#include "JackMidiPort.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace vossik::testing {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> PlayForever = {"--play", "--loop", "--midi-output", "vossiktestsynth", "TT"};

struct TSignalCase {
    const char* Name;
    int Signal;
};

class CliLivePlay : public JackMidiPort {};
class CliStopSignal : public CliLivePlay, public ::testing::WithParamInterface<TSignalCase> {};

// The player stops, silences and closes the port, then the program ends by the signal itself.
TEST_P(CliStopSignal, SilencesThePortThenEndsByTheSignal)
{
    TChildProcess Cli(VOSSIK_CLI_PROGRAM, PlayForever);
    ASSERT_TRUE(WaitForNoteOn()) << Cli.Errors();
    kill(Cli.Pid(), GetParam().Signal);
    EXPECT_EQ(Cli.Wait(30s), 128 + GetParam().Signal) << Cli.Errors();
    EXPECT_TRUE(WaitForSilencedEnd());
    EXPECT_EQ(Cli.Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, CliStopSignal,
                         ::testing::Values(TSignalCase{"Interrupt", SIGINT}, TSignalCase{"Terminate", SIGTERM},
                                           TSignalCase{"HangUp", SIGHUP}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// As `vossik-cli --play --loop TT | head -c 1` does: the next write fails, playback stops cleanly.
TEST_F(CliLivePlay, StopsAndSaysSoWhenItsOutputIsClosed)
{
    TChildProcess Cli(VOSSIK_CLI_PROGRAM, PlayForever);
    ASSERT_TRUE(Cli.ReadOutputByte());
    Cli.CloseOutput();
    EXPECT_EQ(Cli.Wait(30s), 1);
    EXPECT_TRUE(WaitForSilencedEnd());
    EXPECT_EQ(Cli.Errors(), "Cannot write to the standard output.\n");
}

} // namespace
} // namespace vossik::testing
