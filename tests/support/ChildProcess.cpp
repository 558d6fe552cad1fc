// TChildProcess: posix_spawn with an edited environment, and a wait that never hangs a test.
#include "ChildProcess.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs a child with its output on a pipe and its errors in a temporary file, which cannot fill up
// and block the child as an unread pipe would. The constructor stores the pipe's read end, the
// file's name and the process id for the other methods. Wait sets the id to -1 once the child is
// reaped, so the destructor does not signal a number the system may have given to another process.
extern char** environ;

namespace vossik::testing {
namespace {

std::vector<std::string> EditedEnvironment(const std::vector<std::string>& Changes)
{
    std::vector<std::string> Env;
    for (char** Entry = environ; *Entry; ++Entry)
        Env.emplace_back(*Entry);
    for (const std::string& Change : Changes) {
        const std::string Name = Change.substr(0, Change.find('='));
        // The comparison includes the '=', so a change to PATH removes "PATH=/usr/bin" but keeps
        // "PATHS=x". Removing the old entry first leaves no duplicate name.
        std::erase_if(Env, [&](const std::string& Entry) { return Entry.compare(0, Name.size() + 1, Name + '=') == 0; });
        if (Change.find('=') != std::string::npos)
            Env.push_back(Change);
    }
    return Env;
}

std::vector<char*> CStrings(std::vector<std::string>& Strings)
{
    // The pointers lead into Strings, which must stay alive and unchanged while they are used. The
    // null at the end marks where the list stops for posix_spawn.
    std::vector<char*> Pointers;
    for (std::string& String : Strings)
        Pointers.push_back(String.data());
    Pointers.push_back(nullptr);
    return Pointers;
}

} // namespace

TChildProcess::TChildProcess(const std::string& Program, const std::vector<std::string>& Args, const std::vector<std::string>& Env)
{
    char ErrorFile[] = "/tmp/vossik-child-XXXXXX";
    const int ErrorFd = mkstemp(ErrorFile);
    int Output[2];
    if (ErrorFd < 0 || pipe2(Output, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot set up a child's output");
    FErrorFile = ErrorFile;
    FOutput = Output[0];

    std::vector<std::string> Argv{Program};
    Argv.insert(Argv.end(), Args.begin(), Args.end());
    std::vector<std::string> Envp = EditedEnvironment(Env);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    // The pipe's own descriptors close on exec, but the copy that dup2 makes does not inherit that
    // flag, so descriptor 1 stays open in the program.
    posix_spawn_file_actions_adddup2(&Actions, Output[1], 1);
    posix_spawn_file_actions_adddup2(&Actions, ErrorFd, 2);
    // The child starts with SIGPIPE's default action, as from a shell, whatever the test ignores.
    posix_spawnattr_t Attributes;
    posix_spawnattr_init(&Attributes);
    sigset_t Defaults;
    sigemptyset(&Defaults);
    sigaddset(&Defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&Attributes, &Defaults);
    posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGDEF);
    const int Spawned = posix_spawn(&FPid, Program.c_str(), &Actions, &Attributes, CStrings(Argv).data(), CStrings(Envp).data());
    posix_spawnattr_destroy(&Attributes);
    posix_spawn_file_actions_destroy(&Actions);
    // While this process held the write end, a reader would never see the end of the output, even
    // after the child exits.
    close(Output[1]);
    close(ErrorFd);
    if (Spawned != 0)
        throw std::runtime_error("cannot start " + Program + ": " + std::strerror(Spawned));
}

TChildProcess::~TChildProcess()
{
    if (FPid > 0) {
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
    }
    CloseOutput();
    unlink(FErrorFile.c_str());
}

bool TChildProcess::ReadOutputByte()
{
    pollfd Ready{FOutput, POLLIN, 0};
    char Byte;
    return poll(&Ready, 1, 30000) == 1 && read(FOutput, &Byte, 1) == 1;
}

std::string TChildProcess::ReadOutput()
{
    std::string Output;
    char Buffer[4096];
    pollfd Ready{FOutput, POLLIN, 0};
    for (ssize_t Read; poll(&Ready, 1, 30000) == 1 && (Read = read(FOutput, Buffer, sizeof Buffer)) > 0;)
        Output.append(Buffer, static_cast<std::size_t>(Read));
    return Output;
}

void TChildProcess::CloseOutput()
{
    if (FOutput >= 0)
        close(FOutput);
    FOutput = -1;
}

std::optional<int> TChildProcess::Wait(std::chrono::milliseconds Timeout)
{
    const auto Until = std::chrono::steady_clock::now() + Timeout;
    int Status;
    // A result of 0 means the child is still running. The status is asked for before the clock, so
    // a zero Timeout still checks once. A child killed by signal 9 gives 128 + 9 = 137.
    while (waitpid(FPid, &Status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= Until)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FPid = -1;
    return WIFSIGNALED(Status) ? 128 + WTERMSIG(Status) : WEXITSTATUS(Status);
}

std::string TChildProcess::Errors() const
{
    std::ifstream In(FErrorFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), {}};
}

} // namespace vossik::testing
