// Keyed tones played live: key events stamped on the monotonic clock, sounded at the matching frame of an audio stream.
#pragma once

#include "BandConditions.h"
#include "KeyEventRing.h"
#include "KeyedTone.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace vossik {

// Nanoseconds on the monotonic clock, the time base of key events and audio callbacks.
std::int64_t MonotonicNs();

// One keyed tone per MIDI key, driven from two threads: the one that sends notes pushes key
// events with the time each is due (at the latest, the time it is pushed), the audio thread
// renders the stream and keys each tone at the frame that time maps to.
//
// The map is fixed for the whole play: an event due at T sounds at frame (T - Start) * rate, so
// every element and gap keeps its length to the sample. Each callback says when the first frame
// it renders will be heard; until the first key goes down, Start follows those reports so that
// an event is heard Delay after it is due. From then on Start moves only when an event sent now
// could no longer reach its frame (the stream holds more than Delay of sound): it moves back just
// enough, and the rest of the play is heard that much later, as a whole. A stream that loses time
// (the server played silence of its own) delays the rest as a whole too. Delay() reports how long
// after its due time an event is heard, as the stream plays now. Rendering allocates nothing and
// takes no lock.
class TLiveKeying {
public:
    TLiveKeying(const TToneSettings& Settings, std::int64_t DelayNs);

    // Puts the tones on the band (noise, fading, other stations), as audio files are; the sum stays
    // within the tones' peak level. Only before the audio thread first renders.
    void SetBandConditions(const TBandSettings& Band, std::uint64_t Seed);

    // The sending side. Each returns false when the audio thread has stopped taking events.
    // The first KeyDown of a key makes its tone. A FrequencyHz above 0 sounds the key at that
    // pitch from this tone on (a pitch per word); it takes effect when the key goes down in
    // silence, as it does after a gap.
    bool KeyDown(std::uint8_t Key, std::int64_t TimeNs, double FrequencyHz = 0);
    bool KeyUp(std::uint8_t Key, std::int64_t TimeNs);
    bool AllKeysUp(std::int64_t TimeNs);
    // Silences what sounds at once: when a key is held down, the next frame rendered lifts every
    // key with its ramp and the events still queued are dropped, so nothing more is heard than the
    // sound already in the stream's buffers. With every key up it changes nothing: the last key up
    // still sounds at its own frame.
    void Silence();
    // True once every event pushed has been rendered and no tone sounds any more.
    bool Silent() const;
    // When the last frame rendered so far will have been heard, on the monotonic clock.
    std::int64_t HeardUntilNs() const;
    // How long after its due time an event is heard.
    std::int64_t Delay() const;

    // The audio side, for a stream that has faded out itself the sound it still holds: every tone
    // ends at once, without a ramp, the events still queued are dropped, and the band falls silent.
    void Cut();

    // The audio side: the next Frames samples of the stream, asked for at NowNs; the first of
    // them is heard at PlaysAtNs. Overwrites Out.
    void Render(float* Out, std::size_t Frames, std::int64_t NowNs, std::int64_t PlaysAtNs);

private:
    bool Push(const TKeyEvent& Event);
    void Apply(const TKeyEvent& Event);
    void RenderTones(float* Out, std::size_t Frames);

    static constexpr std::size_t KeyCount = 128;
    const TToneSettings FSettings;
    const std::int64_t FDelayNs;
    // Written by the sending side before the event that uses a tone is pushed, never again
    // while the audio thread runs; the ring's release and acquire order the two.
    std::array<std::unique_ptr<TKeyedTone>, KeyCount> FTones;
    TKeyEventRing FRing;
    std::size_t FPushed = 0; // sending side only
    std::array<bool, KeyCount> FHeld{}; // sending side only: the keys it holds down

    // Audio side only, but for the atomics the sending side reads.
    std::int64_t FFrame = 0;
    std::int64_t FStartNs = 0;
    bool FKeyed = false;
    bool FCut = false;
    std::array<std::uint8_t, KeyCount> FSounding{};
    std::size_t FSoundingCount = 0;
    std::array<float, 512> FScratch{};
    std::unique_ptr<TBandConditions> FBand;
    std::atomic<std::size_t> FRendered{0};
    std::atomic<bool> FQuiet{true};
    std::atomic<bool> FSilence{false};
    std::atomic<std::int64_t> FHeardUntilNs{0};
    std::atomic<std::int64_t> FActualDelayNs;
};

} // namespace vossik
