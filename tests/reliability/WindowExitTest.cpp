// The window program playing on a real JACK port and ended from outside: stop signals, its X server going away; and no display at all.
#include "ChildProcess.h"
#include "JackMidiPort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vossik::testing {
namespace {

using namespace std::chrono_literals;

// The program's own main with Play pressed at once, on the test port.
const std::string AutoPlay = VOSSIK_AUTOPLAY_PROGRAM;
const std::vector<std::string> Loop = {"VOSSIK_MIDI_OUTPUT=vossiktestsynth"};

class WindowPlaying : public JackMidiPort {};

struct TSignalCase {
    const char* Name;
    int Signal;
};

class WindowStopSignal : public WindowPlaying, public ::testing::WithParamInterface<TSignalCase> {};

// Closed as by its close button: the player is stopped and freed, no message, then the
// program ends by the signal.
TEST_P(WindowStopSignal, SilencesThePortThenEndsByTheSignal)
{
    TChildProcess Window(AutoPlay, {}, Loop);
    ASSERT_TRUE(WaitForNoteOn()) << Window.Errors();
    kill(Window.Pid(), GetParam().Signal);
    EXPECT_EQ(Window.Wait(30s), 128 + GetParam().Signal) << Window.Errors();
    EXPECT_TRUE(WaitForSilencedEnd());
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowStopSignal,
                         ::testing::Values(TSignalCase{"Interrupt", SIGINT}, TSignalCase{"Terminate", SIGTERM},
                                           TSignalCase{"HangUp", SIGHUP}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// An X server of the test's own on a free display; it says its number once it is ready.
class TXServer {
public:
    TXServer()
    {
        int Ready[2];
        if (pipe(Ready) != 0)
            return;
        const std::string Fd = std::to_string(Ready[1]);
        const char* Args[] = {"Xvfb", "-displayfd", Fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24", nullptr};
        posix_spawn_file_actions_t Quiet;
        posix_spawn_file_actions_init(&Quiet);
        posix_spawn_file_actions_addopen(&Quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&Quiet, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&FPid, "Xvfb", &Quiet, nullptr, const_cast<char**>(Args), environ) != 0)
            FPid = -1;
        posix_spawn_file_actions_destroy(&Quiet);
        close(Ready[1]);
        char Number[16] = {};
        if (FPid > 0 && read(Ready[0], Number, sizeof Number - 1) > 0)
            FDisplay = ':' + std::string(Number, std::strcspn(Number, "\n"));
        close(Ready[0]);
    }
    ~TXServer() { Stop(); }

    // ":N", or empty when no server could start.
    const std::string& Display() const { return FDisplay; }
    void Stop()
    {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
        FPid = -1;
    }

private:
    pid_t FPid = -1;
    std::string FDisplay;
};

// Qt ends the program through exit() when its X connection breaks; every running player is
// still stopped and silences its output first.
TEST_F(WindowPlaying, SilencesThePortWhenTheXServerGoesAway)
{
    TXServer Server;
    if (Server.Display().empty())
        GTEST_SKIP() << "Xvfb (package xvfb) could not start";
    TChildProcess Window(AutoPlay, {}, {"VOSSIK_MIDI_OUTPUT=vossiktestsynth", "QT_QPA_PLATFORM", "DISPLAY=" + Server.Display()});
    ASSERT_TRUE(WaitForNoteOn()) << Window.Errors();
    Server.Stop();
    EXPECT_EQ(Window.Wait(30s), 1) << Window.Errors();
    EXPECT_TRUE(WaitForSilencedEnd());
}

struct TDisplayCase {
    const char* Name;
    std::vector<std::string> Env;
};

class WindowWithoutDisplay : public ::testing::TestWithParam<TDisplayCase> {};

// Every way of having no usable display gets the one line, never Qt's abort.
TEST_P(WindowWithoutDisplay, SaysSoInOneLine)
{
    std::vector<std::string> Env = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE"};
    Env.insert(Env.end(), GetParam().Env.begin(), GetParam().Env.end());
    TChildProcess Window(VOSSIK_PROGRAM, {}, Env);
    EXPECT_EQ(Window.Wait(30s), 1);
    EXPECT_EQ(Window.Errors(), "No display found: Vossik's window needs one. Without it, use vossik-cli: vossik-cli --help "
                               "lists what it does.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Displays, WindowWithoutDisplay,
    ::testing::Values(TDisplayCase{"Unset", {}}, TDisplayCase{"Empty", {"DISPLAY="}},
                      TDisplayCase{"NoSuchXServer", {"DISPLAY=:4093"}},
                      TDisplayCase{"NoSuchCompositor", {"WAYLAND_DISPLAY=vossik-no-such-compositor"}},
                      TDisplayCase{"WaylandSessionWithoutCompositor", {"XDG_SESSION_TYPE=wayland"}},
                      TDisplayCase{"XcbAskedForWithoutXServer", {"QT_QPA_PLATFORM=xcb", "DISPLAY=:4093"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace vossik::testing
