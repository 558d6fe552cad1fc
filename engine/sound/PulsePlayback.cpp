// TPulsePlayback: the stream's set-up and teardown under the client library's lock, and its write callback.
#include "PulsePlayback.h"

#include "KeyedTone.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace vossik {
namespace {

std::uint32_t Bytes(std::int32_t Rate, int Ms)
{
    return static_cast<std::uint32_t>(Rate / 1000 * Ms) * sizeof(float);
}

// The sound written last that a stop can still fade: 170 ms, some three times what a server keeps
// queued of the buffer the stream asks for, and small enough to be made at once when Play is
// clicked (a power of two, so that a frame's number gives its place).
constexpr std::int64_t HistoryFrames = 1 << 13;
// How far past the read index the server reported the fade begins at least: the server may take a little
// more before the faded sound reaches it.
constexpr int ReadAheadMs = 5;

} // namespace

std::unique_ptr<TPulsePlayback> TPulsePlayback::Open(TLiveKeying& Keying, std::int32_t Rate, std::string& Error)
{
    if (!PulseLibrary()) {
        Error = "PulseAudio's client library (libpulse0) is not installed";
        return nullptr;
    }
    std::unique_ptr<TPulsePlayback> Playback(new TPulsePlayback(Keying, Rate));
    Playback->FHistory.resize(HistoryFrames);
    Playback->FFaded.resize(HistoryFrames);
    if (!Playback->Start(Error))
        return nullptr;
    return Playback;
}

bool TPulsePlayback::Start(std::string& Error)
{
    FConnection = TakePulseConnection(Error);
    if (!FConnection)
        return false;
    // The stream is made once the connection is ready: now, if it is already.
    Pulse().pa_threaded_mainloop_lock(Loop());
    Pulse().pa_context_set_state_callback(FConnection->Context(), ContextChanged, this);
    ContextChanged(FConnection->Context(), this);
    Pulse().pa_threaded_mainloop_unlock(Loop());
    return true;
}

void TPulsePlayback::ContextChanged(pa_context* Context, void* Data)
{
    auto& Self = *static_cast<TPulsePlayback*>(Data);
    const pa_context_state_t State = Pulse().pa_context_get_state(Context);
    // The stream's flags depend on the server, which says who it is first.
    if (State == PA_CONTEXT_READY && !Self.FStream && !Self.FServerAsked) {
        Self.FServerAsked = Pulse().pa_context_get_server_info(Context, ServerKnown, Data);
        if (!Self.FServerAsked)
            Self.FFailed.store(true, std::memory_order_release);
    }
    if (!PA_CONTEXT_IS_GOOD(State))
        Self.FFailed.store(true, std::memory_order_release);
    Pulse().pa_threaded_mainloop_signal(Self.Loop(), 0);
}

void TPulsePlayback::ServerKnown(pa_context*, const pa_server_info* Server, void* Data)
{
    auto& Self = *static_cast<TPulsePlayback*>(Data);
    const bool PipeWire = Server && Server->server_name && std::strstr(Server->server_name, "PipeWire");
    if (!Server || !Self.Connect(!PipeWire))
        Self.FFailed.store(true, std::memory_order_release);
}

void TPulsePlayback::StreamChanged(pa_stream* Stream, void* Data)
{
    if (!PA_STREAM_IS_GOOD(Pulse().pa_stream_get_state(Stream)))
        static_cast<TPulsePlayback*>(Data)->FFailed.store(true, std::memory_order_release);
}

// On the client library's thread, once the connection is ready. AdjustLatency makes the buffer
// asked for the whole latency: PulseAudio then runs its sink that fast. PipeWire would run its
// graph in 256-frame cycles, which lost a cycle's sound now and then on a busy machine; without
// it, it keeps its usual cycle, and the tone is heard a little later (which the delay reports).
bool TPulsePlayback::Connect(bool AdjustLatency)
{
    const pa_sample_spec Spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(FRate), 1};
    FStream = Pulse().pa_stream_new(FConnection->Context(), "Morse tone", &Spec, nullptr);
    if (!FStream)
        return false;
    Pulse().pa_stream_set_state_callback(FStream, StreamChanged, this);
    Pulse().pa_stream_set_write_callback(FStream, Write, this);
    // A short buffer refilled in small requests: what the stream holds ahead of the sound is all
    // that still plays once the tone is silenced.
    const pa_buffer_attr Buffer{static_cast<std::uint32_t>(-1), Bytes(FRate, BufferMs), static_cast<std::uint32_t>(-1),
                                Bytes(FRate, BufferMs / 4), static_cast<std::uint32_t>(-1)};
    const auto Flags = static_cast<pa_stream_flags_t>((AdjustLatency ? PA_STREAM_ADJUST_LATENCY : 0) | PA_STREAM_INTERPOLATE_TIMING |
                                                      PA_STREAM_AUTO_TIMING_UPDATE);
    return Pulse().pa_stream_connect_playback(FStream, nullptr, &Buffer, Flags, nullptr, nullptr) >= 0;
}

TPulsePlayback::~TPulsePlayback()
{
    if (!FConnection)
        return;
    Pulse().pa_threaded_mainloop_lock(Loop());
    if (FStream) {
        Pulse().pa_stream_set_write_callback(FStream, nullptr, nullptr);
        Pulse().pa_stream_set_state_callback(FStream, nullptr, nullptr);
        Pulse().pa_stream_disconnect(FStream);
        Pulse().pa_stream_unref(FStream);
    }
    // The connection outlives this play: an answer still to come must not call back into it.
    if (FServerAsked) {
        Pulse().pa_operation_cancel(FServerAsked);
        Pulse().pa_operation_unref(FServerAsked);
    }
    Pulse().pa_context_set_state_callback(FConnection->Context(), nullptr, nullptr);
    Pulse().pa_threaded_mainloop_unlock(Loop());
    KeepPulseConnection(std::move(FConnection));
}

// Runs on the client library's thread with its lock held: renders what the server asks for into
// the server's own memory, each piece told when its first frame will be heard. No allocation of
// ours and no lock of ours.
void TPulsePlayback::Write(pa_stream* Stream, std::size_t Bytes, void* Data)
{
    auto& Self = *static_cast<TPulsePlayback*>(Data);
    const std::int64_t Now = MonotonicNs();
    Self.FLastAsked = static_cast<std::int64_t>(Bytes / sizeof(float));
    pa_usec_t Latency = 0;
    int Negative = 0;
    // Before the server's first timing report, the buffer asked for stands in for the latency.
    std::int64_t PlaysAt = Now + (Pulse().pa_stream_get_latency(Stream, &Latency, &Negative) == 0
                                      ? (Negative ? 0 : static_cast<std::int64_t>(Latency) * 1000)
                                      : std::int64_t{BufferMs} * 1'000'000);
    while (Bytes >= sizeof(float)) {
        void* Buffer = nullptr;
        std::size_t Size = Bytes;
        if (Pulse().pa_stream_begin_write(Stream, &Buffer, &Size) < 0 || !Buffer)
            return;
        const std::size_t Frames = Size / sizeof(float);
        if (Frames == 0)
            return;
        Self.FKeying.Render(static_cast<float*>(Buffer), Frames, Now, PlaysAt);
        for (std::size_t I = 0; I < Frames; ++I)
            Self.FHistory[static_cast<std::size_t>((Self.FWritten + static_cast<std::int64_t>(I)) & (HistoryFrames - 1))] =
                static_cast<const float*>(Buffer)[I];
        Self.FWritten += static_cast<std::int64_t>(Frames);
        Pulse().pa_stream_write(Stream, Buffer, Frames * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
        Bytes -= Frames * sizeof(float);
        PlaysAt += static_cast<std::int64_t>(Frames) * 1'000'000'000 / Self.FRate;
    }
}

void TPulsePlayback::Hush(std::int64_t RampFrames)
{
    Pulse().pa_threaded_mainloop_lock(Loop());
    FRampFrames = RampFrames;
    FHushed.store(false, std::memory_order_relaxed);
    pa_operation* Asked = FStream && !Failed() ? Pulse().pa_stream_update_timing_info(FStream, ReadIndexKnown, this) : nullptr;
    if (Asked)
        Pulse().pa_operation_unref(Asked);
    Pulse().pa_threaded_mainloop_unlock(Loop());
    const auto Limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(HushLimitMs);
    while (Asked && !FHushed.load(std::memory_order_acquire) && !Failed() && std::chrono::steady_clock::now() < Limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TPulsePlayback::ReadIndexKnown(pa_stream* Stream, int Success, void* Data)
{
    auto& Self = *static_cast<TPulsePlayback*>(Data);
    const pa_timing_info* Timing = Success ? Pulse().pa_stream_get_timing_info(Stream) : nullptr;
    if (Timing && !Timing->read_index_corrupt && !Timing->write_index_corrupt)
        Self.FadeQueued(*Timing);
    Self.FHushed.store(true, std::memory_order_release);
}

// On the client library's thread. The frames from the fade's start to the last one written are
// written again in place, at the same frame numbers, so the sound goes on without a seam into its
// ramp down; from then on the keying renders silence.
void TPulsePlayback::FadeQueued(const pa_timing_info& Timing)
{
    const std::int64_t Queued = (Timing.write_index - Timing.read_index) / static_cast<std::int64_t>(sizeof(float));
    // The server may take a whole request's frames between its report and the fade's arrival, and
    // cannot always take them back (PipeWire never, a busy PulseAudio now and then): a fade begun
    // inside them would be lost, and the sound cut off.
    const std::int64_t Ahead = std::max<std::int64_t>(FRate / 1000 * ReadAheadMs, FLastAsked);
    const std::int64_t From = std::max(FWritten - Queued + Ahead, FWritten - HistoryFrames);
    // Too little left to hold the whole fade: the keying's own ramp, rendered next, ends the sound.
    if (FWritten - From < FRampFrames)
        return;
    for (std::int64_t Frame = From; Frame < FWritten; ++Frame) {
        const std::int64_t Into = Frame - From;
        const double Gain = Into < FRampFrames ? RampLevel(FRampFrames - Into, FRampFrames) : 0;
        FFaded[static_cast<std::size_t>(Into)] = static_cast<float>(FHistory[static_cast<std::size_t>(Frame & (HistoryFrames - 1))] * Gain);
    }
    const auto Size = static_cast<std::int64_t>(sizeof(float)) * (FWritten - From);
    if (Pulse().pa_stream_write(FStream, FFaded.data(), static_cast<std::size_t>(Size), nullptr, -Size, PA_SEEK_RELATIVE) == 0)
        FKeying.Cut();
}

} // namespace vossik
