// TPulseServer and TSinkRecording: the servers run as child processes, each ended by its id; the recording through libpulse.
#include "PulseServer.h"

#include "RealTimeClass.h"
#include "ShellCommand.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace vossik::testing {
namespace {

using namespace std::chrono_literals;

void WriteFile(const std::filesystem::path& Path, const std::string& Text)
{
    std::ofstream(Path) << Text;
}

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

const char* ServerName(TServerKind Kind)
{
    return Kind == TServerKind::PulseAudio ? "PulseAudio" : "PipeWire";
}

TPulseServer::TPulseServer(TServerKind Kind)
{
    char Template[] = "/tmp/vossik-pulse-XXXXXX";
    if (!mkdtemp(Template))
        throw std::runtime_error("cannot make a folder for the sound server");
    FFolder = Template;
    const auto Runtime = FFolder / "run", Home = FFolder / "home";
    std::filesystem::create_directories(Runtime / "pulse");
    std::filesystem::create_directories(Home);
    std::filesystem::permissions(Runtime, std::filesystem::perms::owner_all);
    WriteFile(Home / ".asoundrc", "pcm.!default pulse\nctl.!default pulse\n");

    const std::pair<const char*, std::string> Environment[] = {
        {"HOME", Home.string()},
        {"XDG_RUNTIME_DIR", Runtime.string()},
        {"PULSE_RUNTIME_PATH", (Runtime / "pulse").string()},
        {"PULSE_SERVER", "unix:" + (Runtime / "pulse" / "native").string()},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (FFolder / "bus").string()},
    };
    for (const auto& [Name, Value] : Environment) {
        const char* Old = std::getenv(Name);
        FOldEnvironment.emplace_back(Name, Old ? std::optional<std::string>(Old) : std::nullopt);
        setenv(Name, Value.c_str(), 1);
    }
    try {
        Kind == TServerKind::PulseAudio ? StartPulseAudio() : StartPipeWire();
    } catch (...) {
        End();
        throw;
    }
}

void TPulseServer::StartPulseAudio()
{
    // Only the modules a private server needs: its socket, the null sink, and the sink kept.
    WriteFile(FFolder / "server.pa", "load-module module-native-protocol-unix\n"
                                     "load-module module-null-sink sink_name=vossik_null rate=48000 channels=1\n"
                                     "load-module module-always-sink\n"
                                     "set-default-sink vossik_null\n");
    // As root, --system=false runs it as a user's server (with a warning) instead of refusing.
    FProcesses.push_back(std::make_unique<TChildProcess>(
        "/usr/bin/pulseaudio", std::vector<std::string>{"--daemonize=no", "--exit-idle-time=-1", "--system=false", "-n", "-F",
                                                        (FFolder / "server.pa").string(), "--log-target=stderr"}));
    for (int Try = 0; Try < 250; ++Try) {
        if (std::filesystem::exists(FFolder / "run" / "pulse" / "native"))
            return;
        if (FProcesses.back()->Wait(20ms))
            break;
    }
    throw std::runtime_error("the private PulseAudio server did not start: " + FProcesses.back()->Errors());
}

// PipeWire finds its session bus, its session manager and its PulseAudio service through the
// environment set above; the null sink is made through the PulseAudio service, as a user would.
void TPulseServer::StartPipeWire()
{
    // Each needs the one before it running: the bus, PipeWire's socket, then the session manager,
    // which links streams to the default sink, and the PulseAudio service.
    const auto WaitFor = [](const std::filesystem::path& Path) {
        for (int Try = 0; Try < 250 && !std::filesystem::exists(Path); ++Try)
            std::this_thread::sleep_for(20ms);
    };
    FProcesses.push_back(std::make_unique<TChildProcess>(
        "/usr/bin/dbus-daemon", std::vector<std::string>{"--session", "--address=unix:path=" + (FFolder / "bus").string(), "--nofork", "--nopidfile"}));
    WaitFor(FFolder / "bus");
    FProcesses.push_back(std::make_unique<TChildProcess>("/usr/bin/pipewire", std::vector<std::string>{}));
    WaitFor(FFolder / "run" / "pipewire-0");
    FProcesses.push_back(std::make_unique<TChildProcess>("/usr/bin/wireplumber", std::vector<std::string>{}));
    FProcesses.push_back(std::make_unique<TChildProcess>("/usr/bin/pipewire-pulse", std::vector<std::string>{}));
    WaitFor(FFolder / "run" / "pulse" / "native");
    // The sink is made through the PulseAudio service, and is the default once the session
    // manager says so.
    std::pair<std::string, int> Made = Shell("pactl load-module module-null-sink sink_name=vossik_null rate=48000 channels=1 2>&1");
    for (int Try = 0; Made.second == 0 && Try < 100; ++Try) {
        Shell("pactl set-default-sink vossik_null 2>&1");
        if (Shell("pactl get-default-sink").first == "vossik_null\n")
            return;
        std::this_thread::sleep_for(30ms);
    }
    std::string Log = Made.first;
    for (const auto& Process : FProcesses)
        Log += Process->Errors();
    throw std::runtime_error("the private PipeWire server did not start: " + Log);
}

TPulseServer::~TPulseServer()
{
    End();
}

void TPulseServer::End()
{
    for (auto Process = FProcesses.rbegin(); Process != FProcesses.rend(); ++Process) {
        kill((*Process)->Pid(), SIGTERM);
        (*Process)->Wait(5s);
    }
    FProcesses.clear();
    for (const auto& [Name, Old] : FOldEnvironment)
        Old ? setenv(Name.c_str(), Old->c_str(), 1) : unsetenv(Name.c_str());
    FOldEnvironment.clear();
    std::error_code Ignored;
    std::filesystem::remove_all(FFolder, Ignored);
}

TSinkRecording::TSinkRecording(const TPulseServer&)
{
    FLoop = pa_threaded_mainloop_new();
    FContext = pa_context_new(pa_threaded_mainloop_get_api(FLoop), "Vossik test recorder");
    pa_context_set_state_callback(FContext, [](pa_context*, void* Loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(Loop), 0); }, FLoop);
    {
        const TRealTimeClass Inherited;
        pa_threaded_mainloop_start(FLoop);
    }
    pa_threaded_mainloop_lock(FLoop);
    const auto Fail = [&](const char* What) {
        const std::string Reason = std::string(What) + ": " + pa_strerror(pa_context_errno(FContext));
        pa_threaded_mainloop_unlock(FLoop);
        End();
        throw std::runtime_error(Reason);
    };
    if (pa_context_connect(FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        Fail("the recorder could not reach the server");
    for (pa_context_state_t State; (State = pa_context_get_state(FContext)) != PA_CONTEXT_READY;) {
        if (!PA_CONTEXT_IS_GOOD(State))
            Fail("the recorder could not reach the server");
        pa_threaded_mainloop_wait(FLoop);
    }
    const pa_sample_spec Spec{PA_SAMPLE_S16LE, SinkRate, 1};
    FStream = pa_stream_new(FContext, "recording", &Spec, nullptr);
    pa_stream_set_state_callback(FStream, [](pa_stream*, void* Loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(Loop), 0); }, FLoop);
    pa_stream_set_read_callback(FStream, Read, this);
    // Fragments of 20 ms, so each read's time is close to its samples'; the server keeps up to a
    // few seconds when the recorder is late. The latency is taken as the server last told it, not
    // held from falling: a report too large (see FreshLatency) would hold it up for as long as it was wrong.
    const pa_buffer_attr Buffer{static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                                static_cast<std::uint32_t>(-1), SinkRate / 50 * 2};
    const auto Flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                                      PA_STREAM_NOT_MONOTONIC);
    if (pa_stream_connect_record(FStream, "vossik_null.monitor", &Buffer, Flags) < 0)
        Fail("the recorder could not record the sink");
    for (pa_stream_state_t State; (State = pa_stream_get_state(FStream)) != PA_STREAM_READY;) {
        if (!PA_STREAM_IS_GOOD(State))
            Fail("the recorder could not record the sink");
        pa_threaded_mainloop_wait(FLoop);
    }
    pa_threaded_mainloop_unlock(FLoop);
    // An idle sink may start in long blocks: the recording is ready once samples flow steadily.
    for (int Try = 0; Try < 300; ++Try) {
        bool Flowing;
        {
            std::lock_guard Lock(FMutex);
            Flowing = FSamples.size() >= SinkRate / 10;
        }
        if (Flowing) {
            FreshLatency();
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
    End();
    throw std::runtime_error("the recorder recorded nothing");
}

// The stream's first report of the latency can be far off (PulseAudio's, 0.7 s too large), and
// the next automatic one may come only half a second later: one is asked for now, and the reads
// told by the first do not count.
void TSinkRecording::FreshLatency()
{
    pa_threaded_mainloop_lock(FLoop);
    pa_operation* Update = pa_stream_update_timing_info(
        FStream, [](pa_stream*, int, void* Loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(Loop), 0); }, FLoop);
    while (Update && pa_operation_get_state(Update) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(FLoop);
    if (Update)
        pa_operation_unref(Update);
    {
        std::lock_guard Lock(FMutex);
        FFirstSampleEstimates.clear();
    }
    pa_threaded_mainloop_unlock(FLoop);
}

TSinkRecording::~TSinkRecording()
{
    End();
}

void TSinkRecording::Read(pa_stream* Stream, std::size_t, void* Data)
{
    auto& Self = *static_cast<TSinkRecording*>(Data);
    const void* Samples = nullptr;
    std::size_t Bytes = 0;
    while (pa_stream_readable_size(Stream) > 0 && pa_stream_peek(Stream, &Samples, &Bytes) == 0 && Bytes > 0) {
        pa_usec_t Latency = 0;
        int Negative = 0;
        const bool Timed = pa_stream_get_latency(Stream, &Latency, &Negative) == 0;
        std::lock_guard Lock(Self.FMutex);
        // The first sample not yet read was recorded Latency ago.
        if (Timed)
            Self.FFirstSampleEstimates.emplace_back(Self.FSamples.size(), NowNs() - (Negative ? -1 : 1) * static_cast<std::int64_t>(Latency) * 1000 -
                                                                           static_cast<std::int64_t>(Self.FSamples.size()) * 1'000'000'000 / SinkRate);
        // A hole (nothing recorded there) keeps its place as silence.
        const auto* From = static_cast<const std::int16_t*>(Samples);
        if (From)
            Self.FSamples.insert(Self.FSamples.end(), From, From + Bytes / 2);
        else
            Self.FSamples.resize(Self.FSamples.size() + Bytes / 2);
        pa_stream_drop(Stream);
    }
}

std::vector<std::int16_t> TSinkRecording::Stop()
{
    End();
    std::lock_guard Lock(FMutex);
    return FSamples;
}

// The median of the estimates: single reads told late by a busy machine do not count.
std::int64_t TSinkRecording::FirstSampleNs(double FromMs, double ToMs) const
{
    std::vector<std::int64_t> Chosen;
    for (const auto& [Sample, Estimate] : FFirstSampleEstimates)
        if (const double Ms = static_cast<double>(Sample) * 1000 / SinkRate; Ms >= FromMs && Ms <= ToMs)
            Chosen.push_back(Estimate);
    if (Chosen.empty())
        return 0;
    std::nth_element(Chosen.begin(), Chosen.begin() + static_cast<std::ptrdiff_t>(Chosen.size() / 2), Chosen.end());
    return Chosen[Chosen.size() / 2];
}

void TSinkRecording::End()
{
    if (!FLoop)
        return;
    pa_threaded_mainloop_lock(FLoop);
    if (FStream) {
        pa_stream_set_read_callback(FStream, nullptr, nullptr);
        pa_stream_disconnect(FStream);
        pa_stream_unref(FStream);
        FStream = nullptr;
    }
    pa_context_disconnect(FContext);
    pa_context_unref(FContext);
    FContext = nullptr;
    pa_threaded_mainloop_unlock(FLoop);
    pa_threaded_mainloop_stop(FLoop);
    pa_threaded_mainloop_free(FLoop);
    FLoop = nullptr;
}

} // namespace vossik::testing
