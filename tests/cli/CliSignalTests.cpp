// vossik-cli ended from outside: playing live on a real JACK port, by a stop signal or a reader that goes away, and rendering audio, by a stop signal.
#include "ChildProcess.h"
#include "JackMidiPort.h"
#include "ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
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
class CliRenderStopSignal : public TScratchFolderTest, public ::testing::WithParamInterface<TSignalCase> {};

TEST_P(CliRenderStopSignal, KeepsTheOldFileThenEndsByTheSignal)
{
    namespace fs = std::filesystem;
    const fs::path Target = Dir / "long.flac";
    std::ofstream(Target) << "previous";
    // The staged file has no name in the folder; the program's open files show it there.
    const auto Staging = [this](pid_t Pid) {
        std::error_code Error;
        for (const auto& Fd : fs::directory_iterator("/proc/" + std::to_string(Pid) + "/fd", Error))
            if (fs::read_symlink(Fd.path(), Error).string().starts_with(Dir.string() + "/"))
                return true;
        return false;
    };
    std::string Text;
    for (int Word = 0; Word < 300; ++Word)
        Text += "PARIS ";
    {
        // Some seconds of rendering on the instrument; it has begun once its staged file is open.
        TChildProcess Cli(VOSSIK_CLI_PROGRAM, {"--instrument", "--sample-rate", "96000", "-o", Target.string(), Text});
        for (int Wait = 0; Wait < 3000 && !Staging(Cli.Pid()); ++Wait)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(Staging(Cli.Pid())) << Cli.Errors();
        kill(Cli.Pid(), GetParam().Signal);
        EXPECT_EQ(Cli.Wait(30s), 128 + GetParam().Signal) << Cli.Errors();
        EXPECT_EQ(Cli.Errors(), "Rendering stopped; \"" + Target.string() + "\" was not written.\n");
    }
    std::ifstream In(Target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "previous");
    EXPECT_EQ(Listing(), std::set<std::string>{"long.flac"});
}

INSTANTIATE_TEST_SUITE_P(Signals, CliRenderStopSignal, SignalCases,
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A pipe that nobody reads holds the program only until a stop signal: then it ends by the signal at
// once, and the file written beside the pipe is not created.
class CliPipeStopSignal : public TScratchFolderTest, public ::testing::WithParamInterface<TSignalCase> {};

TEST_P(CliPipeStopSignal, EndsWhileWaitingForAReader)
{
    const std::filesystem::path Pipe = Dir / "pipe.mid";
    ASSERT_EQ(mkfifo(Pipe.c_str(), 0600), 0);
    {
        TChildProcess Cli(VOSSIK_CLI_PROGRAM, {"-o", (Dir / "beside.mid").string(), "-o", Pipe.string(), "CQ"});
        std::this_thread::sleep_for(300ms);
        kill(Cli.Pid(), GetParam().Signal);
        EXPECT_EQ(Cli.Wait(1s), 128 + GetParam().Signal) << Cli.Errors();
        EXPECT_EQ(Cli.Errors(), "Writing stopped; \"" + Pipe.string() + "\" was not written.\n");
    }
    EXPECT_EQ(Listing(), std::set<std::string>{"pipe.mid"});
}

INSTANTIATE_TEST_SUITE_P(Signals, CliPipeStopSignal, SignalCases,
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
