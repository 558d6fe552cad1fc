// TPulseServer and TSinkRecording: pulseaudio and parec run as child processes, each ended by its id.
#include "PulseServer.h"

#include <csignal>
#include <sched.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace vossik::testing {
namespace {

using namespace std::chrono_literals;

void WriteFile(const std::filesystem::path& Path, const std::string& Text)
{
    std::ofstream(Path) << Text;
}

} // namespace

TPulseServer::TPulseServer()
{
    char Template[] = "/tmp/vossik-pulse-XXXXXX";
    if (!mkdtemp(Template))
        throw std::runtime_error("cannot make a folder for the sound server");
    FFolder = Template;
    const auto Runtime = FFolder / "run", Home = FFolder / "home";
    std::filesystem::create_directories(Runtime / "pulse");
    std::filesystem::create_directories(Home);
    std::filesystem::permissions(Runtime, std::filesystem::perms::owner_all);
    // Only the modules a private server needs: its socket, the null sink, and the sink kept.
    WriteFile(FFolder / "server.pa", "load-module module-native-protocol-unix\n"
                                     "load-module module-null-sink sink_name=vossik_null rate=48000 channels=1\n"
                                     "load-module module-always-sink\n"
                                     "set-default-sink vossik_null\n");
    WriteFile(Home / ".asoundrc", "pcm.!default pulse\nctl.!default pulse\n");

    const std::pair<const char*, std::string> Environment[] = {
        {"HOME", Home.string()},
        {"XDG_RUNTIME_DIR", Runtime.string()},
        {"PULSE_RUNTIME_PATH", (Runtime / "pulse").string()},
        {"PULSE_SERVER", "unix:" + (Runtime / "pulse" / "native").string()},
    };
    for (const auto& [Name, Value] : Environment) {
        const char* Old = std::getenv(Name);
        FOldEnvironment.emplace_back(Name, Old ? std::optional<std::string>(Old) : std::nullopt);
        setenv(Name, Value.c_str(), 1);
    }
    // As root, --system=false runs it as a user's server (with a warning) instead of refusing.
    FServer = std::make_unique<TChildProcess>(
        "/usr/bin/pulseaudio", std::vector<std::string>{"--daemonize=no", "--exit-idle-time=-1", "--system=false", "-n", "-F",
                                                        (FFolder / "server.pa").string(), "--log-target=stderr"});
    for (int Try = 0; Try < 250; ++Try) {
        if (std::filesystem::exists(Runtime / "pulse" / "native"))
            return;
        if (FServer->Wait(20ms))
            break;
    }
    const std::string Log = FServer->Errors();
    End();
    throw std::runtime_error("the private PulseAudio server did not start: " + Log);
}

TPulseServer::~TPulseServer()
{
    End();
}

void TPulseServer::End()
{
    if (FServer) {
        kill(FServer->Pid(), SIGTERM);
        FServer->Wait(5s);
        FServer.reset();
    }
    for (const auto& [Name, Old] : FOldEnvironment)
        Old ? setenv(Name.c_str(), Old->c_str(), 1) : unsetenv(Name.c_str());
    FOldEnvironment.clear();
    std::error_code Ignored;
    std::filesystem::remove_all(FFolder, Ignored);
}

TSinkRecording::TSinkRecording(const TPulseServer& Server) : FFile(Server.Folder() / "recording.raw")
{
    FRecorder = std::make_unique<TChildProcess>(
        "/usr/bin/parec", std::vector<std::string>{"--raw", "--format=s16le", "--channels=1", "--rate=48000",
                                                   "--device=vossik_null.monitor", "--latency-msec=100", FFile.string()});
    // The recorder must keep up however busy the machine is, or the recording loses samples and
    // shows breaks the sound never had: it runs in the real-time class where that is allowed.
    const sched_param RealTime{.sched_priority = 1};
    sched_setscheduler(FRecorder->Pid(), SCHED_FIFO, &RealTime);
    // The stream is up once the first samples arrive.
    for (int Try = 0; Try < 250; ++Try) {
        std::error_code Ignored;
        if (std::filesystem::file_size(FFile, Ignored) > 0 && !Ignored)
            return;
        std::this_thread::sleep_for(20ms);
    }
    throw std::runtime_error("parec recorded nothing: " + FRecorder->Errors());
}

std::vector<std::int16_t> TSinkRecording::Stop()
{
    kill(FRecorder->Pid(), SIGTERM);
    FRecorder->Wait(5s);
    std::ifstream File(FFile, std::ios::binary);
    const std::vector<char> Bytes{std::istreambuf_iterator<char>(File), {}};
    std::vector<std::int16_t> Samples(Bytes.size() / 2);
    for (std::size_t I = 0; I < Samples.size(); ++I)
        Samples[I] = static_cast<std::int16_t>(std::uint8_t(Bytes[2 * I]) | std::uint8_t(Bytes[2 * I + 1]) << 8);
    return Samples;
}

} // namespace vossik::testing
