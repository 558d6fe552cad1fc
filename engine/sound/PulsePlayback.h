// The live keyed tone played through the desktop's sound server with PulseAudio's client API (PipeWire serves it too).
#pragma once

#include "LiveKeying.h"
#include "PulseConnection.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace vossik {

// A mono playback stream that renders a TLiveKeying on the client library's own thread (in the
// real-time class where the system allows it), telling it when each buffer will be heard as the
// server reports the stream's latency. The stream asks for a short buffer (BufferMs), so what is
// queued when the tone is silenced plays out within that time. Open returns once a server has
// answered; the connection and the stream come up on their own meanwhile, and Failed tells
// whether either was refused or lost since.
class TPulsePlayback {
public:
    // The buffer the stream keeps filled ahead of the sound. With 20 or 30 ms the stream ran dry
    // now and then on a machine with every core busy; 40 ms held.
    static constexpr int BufferMs = 40;
    // How long a stop waits for the server to say how far it has read.
    static constexpr int HushLimitMs = 100;

    // Starts the stream on the connection kept for it, or on a new one to the default server
    // (never starting one); null with a finished reason in Error when no server answers.
    static std::unique_ptr<TPulsePlayback> Open(TLiveKeying& Keying, std::int32_t Rate, std::string& Error);
    bool Failed() const { return FFailed.load(std::memory_order_acquire); }
    // Silences at once what the stream still holds: once the server has said how far it has
    // read, the sound it has not taken yet is written again faded out over RampFrames from the
    // first frame it may still take, silent after, and the keying is cut to match. Otherwise
    // (no answer within HushLimitMs) the keying's own ramp, rendered next, ends the sound.
    void Hush(std::int64_t RampFrames);
    // Ends the stream and the connection.
    ~TPulsePlayback();
    TPulsePlayback(const TPulsePlayback&) = delete;
    TPulsePlayback& operator=(const TPulsePlayback&) = delete;

private:
    TPulsePlayback(TLiveKeying& Keying, std::int32_t Rate) : FKeying(Keying), FRate(Rate) {}
    bool Start(std::string& Error);
    bool Connect(bool AdjustLatency);
    static void ContextChanged(pa_context* Context, void* Data);
    static void ServerKnown(pa_context* Context, const pa_server_info* Server, void* Data);
    static void StreamChanged(pa_stream* Stream, void* Data);
    static void Write(pa_stream* Stream, std::size_t Bytes, void* Data);
    static void ReadIndexKnown(pa_stream* Stream, int Success, void* Data);
    void FadeQueued(const pa_timing_info& Timing);
    pa_threaded_mainloop* Loop() const { return FConnection->Loop(); }

    TLiveKeying& FKeying;
    const std::int32_t FRate;
    std::unique_ptr<TPulseConnection> FConnection;
    // Under the loop's lock: the question for the server's name, and the stream made on its answer.
    pa_operation* FServerAsked = nullptr;
    pa_stream* FStream = nullptr;
    std::atomic<bool> FFailed{false};
    // The client library's thread only: every frame written so far, and the last HistoryFrames of
    // them, by frame number, to write again faded.
    std::int64_t FWritten = 0;
    std::vector<float> FHistory, FFaded;
    // The client library's thread only: the frames the server asked for last, which it may take at
    // once.
    std::int64_t FLastAsked = 0;
    std::int64_t FRampFrames = 0;
    std::atomic<bool> FHushed{false};
};

} // namespace vossik
