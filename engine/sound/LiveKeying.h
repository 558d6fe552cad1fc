// Keyed tones played live: key events stamped on the monotonic clock, sounded at the matching frame of an audio stream.
#pragma once

#include "BandConditions.h"
#include "KeyEventRing.h"
#include "KeyedTone.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace vossik {

// Nanoseconds on the monotonic clock, the time base of key events and audio callbacks.
std::int64_t MonotonicNs();

// One keyed tone per MIDI key, driven from two threads: the one that sends notes pushes key
// events with the time each is due (at the latest, the time it is pushed), the audio thread
// renders the stream and keys each tone at the frame that time maps to. The map is the stream's own clock: an event at time T sounds
// at frame (T - Start) * SampleRate + LatencyFrames, Start being the first callback's time. A
// sound server plays frames at a steady rate, so every element and gap keeps its length to the
// sample. Late callbacks change nothing; when callbacks come so early (the buffers behind the
// driver filling up) that an event could miss its frame, Start moves back just enough, which
// lengthens the latency once. When the stream loses time instead (the device or the server
// played silence of its own, and the callbacks have come later ever since), Start moves on by
// that time at the next moment nothing sounds or waits, so the sound does not trail further
// behind after every break. Rendering allocates nothing and takes no lock.
class TLiveKeying {
public:
    TLiveKeying(const TToneSettings& Settings, std::int64_t LatencyFrames);

    // Puts the tones on the band (noise, fading, other stations), as audio files are; the sum stays
    // within the tones' peak level. Only before the audio thread first renders.
    void SetBandConditions(const TBandSettings& Band, std::uint64_t Seed);

    // The sending side. Each returns false when the audio thread has stopped taking events.
    // The first KeyDown of a key makes its tone.
    bool KeyDown(std::uint8_t Key, std::int64_t TimeNs);
    bool KeyUp(std::uint8_t Key, std::int64_t TimeNs);
    bool AllKeysUp(std::int64_t TimeNs);
    // True once every event pushed has been rendered and no tone sounds any more.
    bool Silent() const;
    // How many buffers the audio thread has rendered: whether the stream still moves.
    std::uint64_t Buffers() const;

    // The audio side: the next Frames samples of the stream, asked for at NowNs. Overwrites Out.
    void Render(float* Out, std::size_t Frames, std::int64_t NowNs);

private:
    bool Push(const TKeyEvent& Event);
    void Apply(const TKeyEvent& Event);
    void RenderTones(float* Out, std::size_t Frames);
    void CatchUpLostTime(std::int64_t Room);

    static constexpr std::size_t KeyCount = 128;
    const TToneSettings FSettings;
    const std::int64_t FLatencyFrames;
    // Written by the sending side before the event that uses a tone is pushed, never again
    // while the audio thread runs; the ring's release and acquire order the two.
    std::array<std::unique_ptr<TKeyedTone>, KeyCount> FTones;
    TKeyEventRing FRing;
    std::size_t FPushed = 0; // sending side only

    // Audio side only, but for the two atomics the sending side reads.
    std::int64_t FFrame = 0;
    std::int64_t FStartNs = 0;
    bool FStarted = false;
    // Room: frames between a buffer's end and the frame the present time maps to. The least
    // room of the first second is the stream's usual; the least since WindowStart is compared
    // with it once a second, which gives the time the stream lost.
    std::optional<std::int64_t> FUsualRoom;
    std::int64_t FRoomMin = INT64_MAX;
    std::int64_t FWindowStart = 0;
    std::int64_t FLostFrames = 0;
    std::array<std::uint8_t, KeyCount> FSounding{};
    std::size_t FSoundingCount = 0;
    std::array<float, 512> FScratch{};
    std::unique_ptr<TBandConditions> FBand;
    std::atomic<std::size_t> FRendered{0};
    std::atomic<bool> FQuiet{true};
    std::atomic<std::uint64_t> FBuffers{0};
};

} // namespace vossik
