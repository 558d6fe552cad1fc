// The JACK test port: starts jackd with the dummy driver, opens a recording input on it, and stops it by its id.
#include "JackMidiPort.h"

#include <jack/jack.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vossik::testing {

using namespace std::chrono_literals;

namespace {

bool IsNoteOn(const TMidiMessage& Message)
{
    return Message.size() == 3 && (Message[0] & 0xF0) == 0x90 && Message[2] > 0;
}

bool HasNoteOn(const std::vector<TMidiMessage>& Messages)
{
    return std::any_of(Messages.begin(), Messages.end(), IsNoteOn);
}

bool EndsSilenced(const std::vector<TMidiMessage>& Messages)
{
    constexpr std::size_t Channels = 16;
    if (Messages.size() < Channels || !HasNoteOn(Messages))
        return false;
    for (std::size_t Channel = 0; Channel < Channels; ++Channel)
        if (Messages[Messages.size() - Channels + Channel] != TMidiMessage{static_cast<unsigned char>(0xB0 | Channel), 123, 0})
            return false;
    return true;
}

} // namespace

void JackMidiPort::SetUp()
{
    // A server name of this process's own, so parallel test runs do not meet.
    const std::string Name = "vossik-tests-" + std::to_string(getpid());
    // A JACK client writing to a server that went away must fail, not kill the test and leave
    // its server running (jackd allows only a few servers at a time).
    signal(SIGPIPE, SIG_IGN);
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_DEFAULT_SERVER", Name.c_str(), 1);
    jack_set_error_function([](const char*) {});
    // A client time-out of 10 s instead of 500 ms: under ThreadSanitizer on a busy machine a client's
    // cycle can take longer, and the server would drop the client (its next request then dies of SIGPIPE).
    const char* Args[] = {"jackd", "-r", "-t", "10000", "-n", Name.c_str(), "-d", "dummy", "-r", "44100", "-p", "256", nullptr};
    posix_spawn_file_actions_t Quiet;
    posix_spawn_file_actions_init(&Quiet);
    posix_spawn_file_actions_addopen(&Quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Quiet, 2, "/dev/null", O_WRONLY, 0);
    const int Spawned = posix_spawnp(&FServer, "jackd", &Quiet, nullptr, const_cast<char**>(Args), environ);
    posix_spawn_file_actions_destroy(&Quiet);
    if (Spawned != 0)
        GTEST_SKIP() << "jackd (package jackd1) could not be started: no real MIDI port to test";
    for (int Try = 0; Try < 100 && !ServerIsUp() && !ServerExited(); ++Try)
        std::this_thread::sleep_for(50ms);
    if (ServerExited())
        GTEST_SKIP() << "jackd exited at once: no JACK server can run here";
    ASSERT_TRUE(ServerIsUp()) << "the JACK server did not come up";

    // With JACK, opening a port before the server is up would crash: it is up now.
    FIn = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, "VossikTestSynth");
    FIn->openVirtualPort("in");
    FIn->setCallback(
        [](double, std::vector<unsigned char>* Message, void* Self) {
            auto& Fixture = *static_cast<JackMidiPort*>(Self);
            std::lock_guard Lock(Fixture.FMutex);
            Fixture.FReceived.push_back(*Message);
            Fixture.FArrivals.push_back(std::chrono::steady_clock::now());
        },
        this);
}

void JackMidiPort::TearDown()
{
    FIn.reset();
    if (FServer > 0) {
        kill(FServer, SIGTERM);
        waitpid(FServer, nullptr, 0);
    }
    unsetenv("JACK_DEFAULT_SERVER");
}

bool JackMidiPort::ServerExited()
{
    if (FServer > 0 && waitpid(FServer, nullptr, WNOHANG) == FServer)
        FServer = 0;
    return FServer == 0;
}

bool JackMidiPort::ServerIsUp()
{
    jack_client_t* Client = jack_client_open("vossik-probe", JackNoStartServer, nullptr);
    if (Client)
        jack_client_close(Client);
    return Client != nullptr;
}

std::vector<TMidiMessage> JackMidiPort::Received()
{
    std::lock_guard Lock(FMutex);
    return FReceived;
}

std::vector<std::chrono::steady_clock::time_point> JackMidiPort::Arrivals()
{
    std::lock_guard Lock(FMutex);
    return FArrivals;
}

bool JackMidiPort::WaitFor(std::chrono::milliseconds Timeout, bool (*Done)(const std::vector<TMidiMessage>&))
{
    const auto Until = std::chrono::steady_clock::now() + Timeout;
    while (!Done(Received())) {
        if (std::chrono::steady_clock::now() >= Until)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

bool JackMidiPort::WaitForNoteOn()
{
    return WaitFor(30s, HasNoteOn);
}

bool JackMidiPort::WaitForSilencedEnd()
{
    return WaitFor(10s, EndsSilenced);
}

} // namespace vossik::testing
