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

TLiveKeying::TLiveKeying(const TToneSettings& Settings, std::int64_t DelayNs)
    : FSettings(Settings), FDelayNs(DelayNs), FActualDelayNs(DelayNs)
{
}

void TLiveKeying::SetBandConditions(const TBandSettings& Band, std::uint64_t Seed)
{
    // The tone's peak as a linear amplitude: -3 dBFS gives about 0.708.
    const double Amplitude = std::pow(10.0, FSettings.PeakDbfs / 20);
    FBand = Band.Any() ? std::make_unique<TBandConditions>(Band, Amplitude, Amplitude, FSettings.RiseMs, FSettings.SampleRate, Seed)
                       : nullptr;
}

bool TLiveKeying::KeyDown(std::uint8_t Key, std::int64_t TimeNs, double FrequencyHz)
{
    if (Key >= KeyCount)
        return true;
    // The sending side builds the tone before it pushes the event, so the audio thread finds it
    // ready and need not allocate.
    if (!FTones[Key]) {
        TToneSettings Settings = FSettings;
        // A frequency of the settings' own plays every key at that pitch.
        if (Settings.FrequencyHz <= 0)
            Settings.FrequencyHz = NoteFrequency(Key);
        FTones[Key] = std::make_unique<TKeyedTone>(Settings);
    }
    FHeld[Key] = true;
    return Push({TimeNs, Key, true, FrequencyHz});
}

bool TLiveKeying::KeyUp(std::uint8_t Key, std::int64_t TimeNs)
{
    // A key never pressed has nothing to lift.
    if (Key >= KeyCount || !FTones[Key])
        return true;
    FHeld[Key] = false;
    return Push({TimeNs, Key, false});
}

bool TLiveKeying::AllKeysUp(std::int64_t TimeNs)
{
    FHeld.fill(false);
    return Push({TimeNs, TKeyEvent::AllKeys, false});
}

void TLiveKeying::Silence()
{
    // With no key held the flag stays down, so a last tone already released keeps its whole ramp
    // and queued events are not dropped.
    if (std::find(FHeld.begin(), FHeld.end(), true) == FHeld.end())
        return;
    FHeld.fill(false);
    FSilence.store(true, std::memory_order_release);
}

bool TLiveKeying::Push(const TKeyEvent& Event)
{
    if (!FRing.Push(Event))
        return false;
    // Only events the ring took are counted, since Silent waits for FRendered to reach this
    // number.
    ++FPushed;
    return true;
}

bool TLiveKeying::Silent() const
{
    // The count is read before FQuiet, the reverse of the order Render stores them in: whoever
    // sees the last event counted also sees a quiet flag at least that recent.
    return !FSilence.load(std::memory_order_acquire) && FRendered.load(std::memory_order_acquire) == FPushed &&
           FQuiet.load(std::memory_order_acquire);
}

std::int64_t TLiveKeying::HeardUntilNs() const
{
    return FHeardUntilNs.load(std::memory_order_acquire);
}

std::int64_t TLiveKeying::Delay() const
{
    return FActualDelayNs.load(std::memory_order_relaxed);
}

void TLiveKeying::Cut()
{
    // Events still queued are dropped but counted as rendered below; otherwise Silent could never
    // become true again.
    FSilence.store(false, std::memory_order_relaxed);
    std::size_t Dropped = 0;
    for (; FRing.Peek(); FRing.Pop())
        ++Dropped;
    for (std::size_t I = 0; I < FSoundingCount; ++I)
        FTones[FSounding[I]]->Cut();
    FSoundingCount = 0;
    // From here on Render leaves the band out as well, so its noise does not outlast the tones.
    FCut = true;
    FQuiet.store(true, std::memory_order_release);
    FRendered.fetch_add(Dropped, std::memory_order_release);
}

void TLiveKeying::Render(float* Out, std::size_t Frames, std::int64_t NowNs, std::int64_t PlaysAtNs)
{
    const double NsPerFrame = 1e9 / FSettings.SampleRate;
    // Times are converted from the whole frame count, not summed buffer by buffer, so rounding
    // does not build up.
    const auto FramesNs = [&](std::int64_t Count) { return static_cast<std::int64_t>(std::llround(static_cast<double>(Count) * NsPerFrame)); };
    const auto BufferEnd = FFrame + static_cast<std::int64_t>(Frames);
    // Until the first key goes down the map may follow the stream freely: nothing placed by it is heard yet.
    if (!FKeyed) {
        // FStartNs is the event time that falls on frame 0. This choice makes an event due at T
        // play at T + FDelayNs.
        FStartNs = PlaysAtNs - FramesNs(FFrame) - FDelayNs;
        // A stream that came up after the first event was due: the play starts with this buffer.
        if (const std::optional<TKeyEvent> First = FRing.Peek())
            FStartNs = std::min(FStartNs, First->TimeNs - FramesNs(FFrame));
    }
    // A key event sent right after this callback must still fall after this buffer.
    FStartNs = std::min(FStartNs, NowNs - FramesNs(BufferEnd));

    std::size_t Done = 0, Rendered = 0;
    // Events queued before the silence are discarded, then the sounding tones start their ramps at
    // this buffer's first frame. Apply ignores the time, hence the 0.
    if (FSilence.exchange(false, std::memory_order_acq_rel)) {
        for (; FRing.Peek(); FRing.Pop())
            ++Rendered;
        Apply({0, TKeyEvent::AllKeys, false});
    }
    while (const std::optional<TKeyEvent> Event = FRing.Peek()) {
        // At 48000 Hz an event 2 ms after FStartNs falls on frame 96.
        const std::int64_t EventFrame = std::llround(static_cast<double>(Event->TimeNs - FStartNs) / NsPerFrame);
        // It belongs to a later buffer and stays in the ring; those behind it wait too.
        if (EventFrame >= BufferEnd)
            break;
        // An event that arrived after its frame was rendered sounds at once.
        const auto At = static_cast<std::size_t>(std::clamp<std::int64_t>(EventFrame - FFrame, static_cast<std::int64_t>(Done), Frames));
        // The buffer is split at each event: with 1024 frames and an event at offset 96, 96 frames
        // keep the old key state and the other 928 get the new one.
        RenderTones(Out + Done, At - Done);
        Done = At;
        Apply(*Event);
        FRing.Pop();
        ++Rendered;
    }
    RenderTones(Out + Done, Frames - Done);
    // The band is applied to the whole buffer once the tones are in it, so it also fills the gaps
    // between them.
    if (FBand && !FCut)
        FBand->Process(Out, Frames);
    // The delay events really get, larger than FDelayNs if the start was moved earlier. It needs
    // FFrame as this buffer's first frame, so it comes before the advance.
    FActualDelayNs.store(PlaysAtNs - FStartNs - FramesNs(FFrame), std::memory_order_relaxed);
    FFrame = BufferEnd;
    FHeardUntilNs.store(PlaysAtNs + FramesNs(static_cast<std::int64_t>(Frames)), std::memory_order_release);
    // Stored before the count, so that Silent cannot pair the new count with an older quiet flag.
    FQuiet.store(FSoundingCount == 0, std::memory_order_release);
    FRendered.fetch_add(Rendered, std::memory_order_release);
}

void TLiveKeying::Apply(const TKeyEvent& Event)
{
    if (Event.Key == TKeyEvent::AllKeys) {
        for (std::size_t I = 0; I < FSoundingCount; ++I)
            FTones[FSounding[I]]->KeyUp();
        return;
    }
    // The pointer is set for every key that gets here: KeyDown creates the tone before pushing,
    // and KeyUp pushes nothing for a key without one.
    TKeyedTone& Tone = *FTones[Event.Key];
    if (!Event.Down) {
        Tone.KeyUp();
        return;
    }
    // A key pressed again during its ramp down is still listed, and a second entry would render it
    // twice per buffer. The test must precede Tone.KeyDown, which makes Sounding() true.
    if (!Tone.Sounding())
        FSounding[FSoundingCount++] = Event.Key;
    FKeyed = true;
    // The pitch is set before the key goes down because a silent tone takes up its new step at
    // that moment.
    if (Event.FrequencyHz > 0)
        Tone.SetFrequency(Event.FrequencyHz, FSettings.SampleRate);
    Tone.KeyDown();
}

// Sums the sounding tones into Out, and forgets those that have died away.
void TLiveKeying::RenderTones(float* Out, std::size_t Frames)
{
    std::fill(Out, Out + Frames, 0.0f);
    for (std::size_t I = 0; I < FSoundingCount;) {
        TKeyedTone& Tone = *FTones[FSounding[I]];
        // Tones overwrite their output, so each is rendered into the scratch buffer, a piece at a
        // time, and added from there.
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
