// A private sound server with a null sink (PulseAudio, or PipeWire with its PulseAudio service), started and ended by a test, and timed recordings of what the sink plays.
#pragma once

#include "ChildProcess.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace vossik::testing {

// The rate and channels the null sink runs at and its monitor is recorded with.
inline constexpr int SinkRate = 48000;

// The two servers Debian's desktops run.
enum class TServerKind { PulseAudio, PipeWire };
const char* ServerName(TServerKind Kind);

// The server in a folder of its own (runtime folder, home with an .asoundrc that sends ALSA's
// default device to it), as root too; PipeWire with its own session bus, session manager and
// PulseAudio service. The null sink "vossik_null" is the default. While it lives, this process's
// environment points there, so both this process and the programs it starts play into it.
class TPulseServer {
public:
    // Throws std::runtime_error with the server's log when it does not come up.
    explicit TPulseServer(TServerKind Kind = TServerKind::PulseAudio);
    // Kills every process it started by its id and gives the environment back.
    ~TPulseServer();
    TPulseServer(const TPulseServer&) = delete;
    TPulseServer& operator=(const TPulseServer&) = delete;

    const std::filesystem::path& Folder() const { return FFolder; }

private:
    void StartPulseAudio();
    void StartPipeWire();
    void End();

    std::filesystem::path FFolder;
    std::vector<std::pair<std::string, std::optional<std::string>>> FOldEnvironment;
    // Ended last first.
    std::vector<std::unique_ptr<TChildProcess>> FProcesses;
};

// The null sink's monitor recorded (16-bit mono) from construction until Stop, through the
// server's client API on a thread of the real-time class, so a busy machine cannot make it drop
// samples. Each sample's time on the monotonic clock is known from the server's reports of the
// recording's latency: the sink plays a sample when its monitor records it.
class TSinkRecording {
public:
    // Returns once samples flow.
    explicit TSinkRecording(const TPulseServer& Server);
    ~TSinkRecording();
    TSinkRecording(const TSinkRecording&) = delete;
    TSinkRecording& operator=(const TSinkRecording&) = delete;
    // The samples recorded so far; the recording ends.
    std::vector<std::int16_t> Stop();
    // When the first sample was played, in ns on the monotonic clock (steady_clock), as the reads
    // between FromMs and ToMs of the recording tell it: the server's reports of the recording's
    // latency change when a stream joins or leaves its sink. After Stop.
    std::int64_t FirstSampleNs(double FromMs = 0, double ToMs = 1e12) const;

private:
    static void Read(pa_stream* Stream, std::size_t Bytes, void* Data);
    void FreshLatency();
    void End();

    pa_threaded_mainloop* FLoop = nullptr;
    pa_context* FContext = nullptr;
    pa_stream* FStream = nullptr;
    std::mutex FMutex;
    std::vector<std::int16_t> FSamples;
    // The time of the first sample as each read tells it, with the sample the read started at.
    std::vector<std::pair<std::size_t, std::int64_t>> FFirstSampleEstimates;
};

} // namespace vossik::testing
