// vossik-cli ended from outside: playing live on a real JACK port, by a stop signal or a reader that goes away, and rendering audio, by a stop signal.
#include "ChildProcess.h"
#include "JackMidiPort.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <signal.h>
#include <stdlib.h>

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

const auto SignalCases = ::testing::Values(TSignalCase{"Interrupt", SIGINT}, TSignalCase{"Terminate", SIGTERM},
                                           TSignalCase{"HangUp", SIGHUP});

INSTANTIATE_TEST_SUITE_P(Signals, CliStopSignal, SignalCases,
                         [](const auto& Info) { return std::string(Info.param.Name); });

// An audio render ended by a stop signal: the old file stays as it was, no temporary file is left,
// and the program says so, then ends by the signal.
class CliRenderStopSignal : public ::testing::TestWithParam<TSignalCase> {};

TEST_P(CliRenderStopSignal, KeepsTheOldFileThenEndsByTheSignal)
{
    namespace fs = std::filesystem;
    char Template[] = "/tmp/vossik-cli-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    const fs::path Dir = Template, Target = Dir / "long.flac";
    std::ofstream(Target) << "previous";
    const auto FileCount = [&Dir] { return std::distance(fs::directory_iterator(Dir), fs::directory_iterator()); };
    std::string Text;
    for (int Word = 0; Word < 300; ++Word)
        Text += "PARIS ";
    {
        // Some seconds of rendering on the instrument; it has begun once its temporary file is there.
        TChildProcess Cli(VOSSIK_CLI_PROGRAM, {"--instrument", "--sample-rate", "96000", "-o", Target.string(), Text});
        for (int Wait = 0; Wait < 3000 && FileCount() < 2; ++Wait)
            std::this_thread::sleep_for(10ms);
        ASSERT_EQ(FileCount(), 2) << Cli.Errors();
        kill(Cli.Pid(), GetParam().Signal);
        EXPECT_EQ(Cli.Wait(30s), 128 + GetParam().Signal) << Cli.Errors();
        EXPECT_EQ(Cli.Errors(), "Rendering stopped; \"" + Target.string() + "\" was not written.\n");
    }
    std::ifstream In(Target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "previous");
    EXPECT_EQ(FileCount(), 1);
    fs::remove_all(Dir);
}

INSTANTIATE_TEST_SUITE_P(Signals, CliRenderStopSignal, SignalCases,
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
