// Keyed tones played live: the sending side's events and the audio thread's sample-exact rendering.
#include "LiveKeying.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vossik {

std::int64_t MonotonicNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

TLiveKeying::TLiveKeying(const TToneSettings& Settings, std::int64_t LatencyFrames)
    : FSettings(Settings), FLatencyFrames(LatencyFrames)
{
}

void TLiveKeying::SetBandConditions(const TBandSettings& Band, std::uint64_t Seed)
{
    const double Amplitude = std::pow(10.0, FSettings.PeakDbfs / 20);
    FBand = Band.Any() ? std::make_unique<TBandConditions>(Band, Amplitude, Amplitude, FSettings.RiseMs, FSettings.SampleRate, Seed)
                       : nullptr;
}

bool TLiveKeying::KeyDown(std::uint8_t Key, std::int64_t TimeNs)
{
    if (Key >= KeyCount)
        return true;
    if (!FTones[Key]) {
        TToneSettings Settings = FSettings;
        Settings.FrequencyHz = NoteFrequency(Key);
        FTones[Key] = std::make_unique<TKeyedTone>(Settings);
    }
    return Push({TimeNs, Key, true});
}

bool TLiveKeying::KeyUp(std::uint8_t Key, std::int64_t TimeNs)
{
    // A key never pressed has nothing to lift.
    if (Key >= KeyCount || !FTones[Key])
        return true;
    return Push({TimeNs, Key, false});
}

bool TLiveKeying::AllKeysUp(std::int64_t TimeNs)
{
    return Push({TimeNs, TKeyEvent::AllKeys, false});
}

bool TLiveKeying::Push(const TKeyEvent& Event)
{
    if (!FRing.Push(Event))
        return false;
    ++FPushed;
    return true;
}

std::uint64_t TLiveKeying::Buffers() const
{
    return FBuffers.load(std::memory_order_relaxed);
}

bool TLiveKeying::Silent() const
{
    return FRendered.load(std::memory_order_acquire) == FPushed && FQuiet.load(std::memory_order_acquire);
}

void TLiveKeying::Render(float* Out, std::size_t Frames, std::int64_t NowNs)
{
    const double NsPerFrame = 1e9 / FSettings.SampleRate;
    const auto FramesNs = [&](std::int64_t Count) { return static_cast<std::int64_t>(std::llround(static_cast<double>(Count) * NsPerFrame)); };
    if (!FStarted)
        FStartNs = NowNs;
    FStarted = true;
    // A key event sent right after this callback must still fall after this buffer. While the
    // driver and the server fill their buffers, callbacks come early; once the latency no longer
    // covers that, the stream's start moves back, by no more than needed.
    FStartNs = std::min(FStartNs, NowNs - FramesNs(FFrame + static_cast<std::int64_t>(Frames) - FLatencyFrames));
    CatchUpLostTime(std::llround(static_cast<double>(NowNs - FStartNs) / NsPerFrame) + FLatencyFrames - FFrame -
                    static_cast<std::int64_t>(Frames));

    std::size_t Done = 0, Rendered = 0;
    while (const std::optional<TKeyEvent> Event = FRing.Peek()) {
        const std::int64_t EventFrame = std::llround(static_cast<double>(Event->TimeNs - FStartNs) / NsPerFrame) + FLatencyFrames;
        if (EventFrame >= FFrame + static_cast<std::int64_t>(Frames))
            break;
        // An event that arrived after its frame was rendered sounds at once.
        const auto At = static_cast<std::size_t>(std::clamp<std::int64_t>(EventFrame - FFrame, static_cast<std::int64_t>(Done), Frames));
        RenderTones(Out + Done, At - Done);
        Done = At;
        Apply(*Event);
        FRing.Pop();
        ++Rendered;
    }
    RenderTones(Out + Done, Frames - Done);
    if (FBand)
        FBand->Process(Out, Frames);
    FFrame += static_cast<std::int64_t>(Frames);
    FQuiet.store(FSoundingCount == 0, std::memory_order_release);
    FRendered.fetch_add(Rendered, std::memory_order_release);
    FBuffers.fetch_add(1, std::memory_order_relaxed);
}

// Callbacks that leave more room than usual for a whole second mean that the stream lost that
// much time. Start moves on by it only while no tone sounds and no event waits: then no element
// changes, only the silence now playing is shorter. Small excesses (callback jitter, a device
// clock a little slow) are left alone.
void TLiveKeying::CatchUpLostTime(std::int64_t Room)
{
    const std::int64_t WindowFrames = FSettings.SampleRate, SmallestCatchUp = FSettings.SampleRate / 100;
    FRoomMin = std::min(FRoomMin, Room);
    if (FFrame - FWindowStart >= WindowFrames) {
        if (!FUsualRoom)
            FUsualRoom = FRoomMin;
        FLostFrames = FRoomMin - *FUsualRoom;
        FRoomMin = INT64_MAX;
        FWindowStart = FFrame;
    }
    if (FLostFrames < SmallestCatchUp || FSoundingCount > 0 || FRing.Peek())
        return;
    FStartNs += std::llround(static_cast<double>(FLostFrames) * 1e9 / FSettings.SampleRate);
    FLostFrames = 0;
    FRoomMin = INT64_MAX;
    FWindowStart = FFrame;
}

void TLiveKeying::Apply(const TKeyEvent& Event)
{
    if (Event.Key == TKeyEvent::AllKeys) {
        for (std::size_t I = 0; I < FSoundingCount; ++I)
            FTones[FSounding[I]]->KeyUp();
        return;
    }
    TKeyedTone& Tone = *FTones[Event.Key];
    if (!Event.Down) {
        Tone.KeyUp();
        return;
    }
    if (!Tone.Sounding())
        FSounding[FSoundingCount++] = Event.Key;
    Tone.KeyDown();
}

// Sums the sounding tones into Out, and forgets those that have died away.
void TLiveKeying::RenderTones(float* Out, std::size_t Frames)
{
    std::fill(Out, Out + Frames, 0.0f);
    for (std::size_t I = 0; I < FSoundingCount;) {
        TKeyedTone& Tone = *FTones[FSounding[I]];
        for (std::size_t From = 0; From < Frames; From += FScratch.size()) {
            const std::size_t Count = std::min(FScratch.size(), Frames - From);
            Tone.Render(FScratch.data(), Count);
            for (std::size_t J = 0; J < Count; ++J)
                Out[From + J] += FScratch[J];
        }
        if (Tone.Sounding())
            ++I;
        else
            FSounding[I] = FSounding[--FSoundingCount];
    }
}

} // namespace vossik
