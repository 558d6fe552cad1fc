// Live keying without a sound device: key events stamped in time come out at their exact frames, whatever the buffers.
#include "LiveKeying.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vossik {
namespace {

constexpr std::int32_t Rate = 48000;
constexpr std::uint8_t Key = 69;
constexpr std::int64_t Start = 1'000'000'000; // the first callback, in ns on the monotonic clock

std::int64_t FrameNs(std::int64_t Frame)
{
    return Frame * 1'000'000'000 / Rate;
}

// The stream's buffer: each frame is heard this long after the callback due for it. An event
// is heard Delay after its time, so it sounds Latency frames after the frame of its time.
constexpr std::int64_t Latency = 720;
const std::int64_t BufferNs = FrameNs(240), Delay = BufferNs + FrameNs(Latency);

TToneSettings Settings()
{
    TToneSettings Tone;
    Tone.SampleRate = Rate;
    return Tone;
}

// The stream rendered in buffers of the given sizes, on time, its first frame due at From.
std::vector<float> RenderStream(TLiveKeying& Keying, const std::vector<std::size_t>& Sizes, std::int64_t From = Start)
{
    std::vector<float> Stream;
    for (const std::size_t Size : Sizes) {
        std::vector<float> Buffer(Size, 99.0f);
        const std::int64_t Due = From + FrameNs(static_cast<std::int64_t>(Stream.size()));
        Keying.Render(Buffer.data(), Buffer.size(), Due, Due + BufferNs);
        Stream.insert(Stream.end(), Buffer.begin(), Buffer.end());
    }
    return Stream;
}

// The tone of a key keyed directly at the given frames (down, up, down, up...), added to Stream.
void AddKeyedAt(std::vector<float>& Stream, std::uint8_t ToneKey, const std::vector<std::int64_t>& Frames)
{
    TToneSettings Tone = Settings();
    Tone.FrequencyHz = NoteFrequency(ToneKey);
    TKeyedTone Keyed(Tone);
    std::vector<float> Own(Stream.size());
    std::size_t Done = 0;
    for (std::size_t I = 0; I <= Frames.size(); ++I) {
        const auto To = I < Frames.size() ? static_cast<std::size_t>(Frames[I]) : Own.size();
        Keyed.Render(Own.data() + Done, To - Done);
        Done = To;
        if (I < Frames.size())
            (I % 2 == 0) ? Keyed.KeyDown() : Keyed.KeyUp();
    }
    for (std::size_t I = 0; I < Stream.size(); ++I)
        Stream[I] += Own[I];
}

std::size_t CountDiffering(const std::vector<float>& A, const std::vector<float>& B)
{
    std::size_t Differing = A.size() == B.size() ? 0 : std::max(A.size(), B.size());
    for (std::size_t I = 0; I < std::min(A.size(), B.size()); ++I)
        Differing += A[I] != B[I];
    return Differing;
}

// Every key event lands at its own frame inside the buffer, not at a buffer's start, however the
// stream is cut into buffers and however late the audio thread comes (within the latency).
TEST(LiveKeying, KeysEachEventAtTheFrameItsTimeMapsTo)
{
    const std::vector<std::int64_t> EventFrames = {1000, 3881, 4000, 9001, 9002, 14999};
    const struct {
        const char* Name;
        std::vector<std::size_t> Sizes;
        std::vector<std::int64_t> Late;
    } Cases[] = {
        {"periods of 64, on time", std::vector<std::size_t>(300, 64), {0}},
        {"odd sizes", {333, 1, 479, 77, 200, 412, 64, 300}, {0}},
        {"late callbacks", std::vector<std::size_t>(40, 480), {0, 3'000'000, 9'000'000, 100'000}},
    };
    for (const auto& Case : Cases) {
        TLiveKeying Keying(Settings(), Delay);
        std::vector<float> Stream;
        // Each event is sent at its time, Latency frames before it sounds: before the callback
        // that comes after that time.
        std::size_t Next = 0;
        std::vector<float> Buffer;
        std::int64_t Rendered = 0;
        for (std::size_t I = 0; Rendered < 19000; ++I) {
            const std::int64_t Now = Start + FrameNs(Rendered) + Case.Late[I % Case.Late.size()];
            for (; Next < EventFrames.size() && Start + FrameNs(EventFrames[Next] - Latency) <= Now; ++Next) {
                const std::int64_t Time = Start + FrameNs(EventFrames[Next] - Latency);
                ASSERT_TRUE(Next % 2 == 0 ? Keying.KeyDown(Key, Time) : Keying.KeyUp(Key, Time));
            }
            const std::size_t Size = Case.Sizes[I % Case.Sizes.size()];
            Buffer.assign(Size, 99.0f);
            Keying.Render(Buffer.data(), Size, Now, Start + FrameNs(Rendered) + BufferNs);
            Stream.insert(Stream.end(), Buffer.begin(), Buffer.end());
            Rendered += static_cast<std::int64_t>(Size);
        }
        std::vector<float> Expected(Stream.size());
        AddKeyedAt(Expected, Key, EventFrames);
        EXPECT_EQ(CountDiffering(Stream, Expected), 0u) << Case.Name;
        EXPECT_TRUE(Keying.Silent()) << Case.Name;
    }
}

// A stream that lost time (the server played 30 ms of silence of its own, and every frame has
// been heard 30 ms later since) moves the rest of the play later as a whole: every event keeps
// its frame, so no element or gap changes, and the delay reported grows by the time lost.
TEST(LiveKeying, AStreamThatLostTimeDelaysTheRestAsAWhole)
{
    constexpr std::int64_t LostFrom = 10'000;
    const std::int64_t Lost = 30'000'000;
    const std::vector<std::int64_t> EventFrames = {1000, 5000, 20'000, 20'480, 30'000, 31'000};
    TLiveKeying Keying(Settings(), Delay);
    std::vector<float> Stream, Buffer(480);
    std::size_t Next = 0;
    for (std::int64_t Rendered = 0; Rendered < 40'000; Rendered += 480) {
        const std::int64_t Due = Start + FrameNs(Rendered) + (Rendered >= LostFrom ? Lost : 0);
        for (; Next < EventFrames.size() && Start + FrameNs(EventFrames[Next] - Latency) <= Due; ++Next) {
            const std::int64_t Time = Start + FrameNs(EventFrames[Next] - Latency);
            ASSERT_TRUE(Next % 2 == 0 ? Keying.KeyDown(Key, Time) : Keying.KeyUp(Key, Time));
        }
        Keying.Render(Buffer.data(), Buffer.size(), Due, Due + BufferNs);
        Stream.insert(Stream.end(), Buffer.begin(), Buffer.end());
    }
    std::vector<float> Expected(Stream.size());
    AddKeyedAt(Expected, Key, EventFrames);
    EXPECT_EQ(CountDiffering(Stream, Expected), 0u);
    EXPECT_NEAR(static_cast<double>(Keying.Delay()), static_cast<double>(Delay + Lost), 1e3);
}

// Until the first key goes down the map follows the stream's reports of when it is heard, so
// the first tone is heard exactly Delay after its time however the stream started.
TEST(LiveKeying, TheFirstToneIsHeardItsDelayAfterItsTime)
{
    TLiveKeying Keying(Settings(), Delay);
    std::vector<float> Buffer(480);
    // A stream that started with a long buffer of its own, then ran with its usual one.
    for (std::int64_t Frame = 0; Frame < 4800; Frame += 480)
        Keying.Render(Buffer.data(), Buffer.size(), Start + FrameNs(Frame), Start + FrameNs(Frame) + (Frame < 2400 ? 100'000'000 : BufferNs));
    const std::int64_t Due = Start + FrameNs(4800);
    ASSERT_TRUE(Keying.KeyDown(Key, Due));
    std::vector<float> Stream;
    for (std::int64_t Frame = 4800; Frame < 9600; Frame += 480) {
        Keying.Render(Buffer.data(), Buffer.size(), Start + FrameNs(Frame), Start + FrameNs(Frame) + BufferNs);
        Stream.insert(Stream.end(), Buffer.begin(), Buffer.end());
    }
    std::vector<float> Expected(Stream.size());
    AddKeyedAt(Expected, Key, {Latency});
    EXPECT_EQ(CountDiffering(Stream, Expected), 0u);
    EXPECT_EQ(Keying.Delay(), Delay);
}

// Silence while a key is held drops what is queued and ramps every tone down from the next frame
// rendered; with every key up it leaves the last key up at its own frame, so the last tone of a
// play that ended is heard whole.
TEST(LiveKeying, SilenceStopsAHeldToneAtOnceAndKeepsAReleasedOneWhole)
{
    for (const bool Held : {true, false}) {
        TLiveKeying Keying(Settings(), Delay);
        ASSERT_TRUE(Keying.KeyDown(Key, Start));
        if (!Held) {
            ASSERT_TRUE(Keying.KeyUp(Key, Start + FrameNs(1000)));
        }
        std::vector<float> Stream = RenderStream(Keying, std::vector<std::size_t>(2, 400));
        // Queued, not yet heard: dropped by the silence.
        if (Held) {
            ASSERT_TRUE(Keying.KeyDown(Key + 12, Start + FrameNs(800)));
        }
        Keying.Silence();
        const std::vector<float> Tail = RenderStream(Keying, std::vector<std::size_t>(8, 400), Start + FrameNs(800));
        Stream.insert(Stream.end(), Tail.begin(), Tail.end());
        EXPECT_TRUE(Keying.Silent());
        std::vector<float> Expected(Stream.size());
        AddKeyedAt(Expected, Key, {Latency, Held ? 800 : 1000 + Latency});
        EXPECT_EQ(CountDiffering(Stream, Expected), 0u) << (Held ? "held" : "released");
    }
}

// All keys up ends every tone with its ramp, at its frame too; Silent says when the ramps have been rendered.
TEST(LiveKeying, AllKeysUpRampsEveryToneDownAndThenIsSilent)
{
    TLiveKeying Keying(Settings(), Delay);
    ASSERT_TRUE(Keying.KeyDown(Key, Start));
    ASSERT_TRUE(Keying.KeyDown(Key + 12, Start));
    std::vector<float> Stream = RenderStream(Keying, std::vector<std::size_t>(5, 400));
    ASSERT_TRUE(Keying.AllKeysUp(Start + FrameNs(2000)));
    EXPECT_FALSE(Keying.Silent());
    const std::vector<float> Tail = RenderStream(Keying, std::vector<std::size_t>(10, 400), Start + FrameNs(2000));
    Stream.insert(Stream.end(), Tail.begin(), Tail.end());
    EXPECT_TRUE(Keying.Silent());

    std::vector<float> Expected(Stream.size());
    AddKeyedAt(Expected, Key, {Latency, 2000 + Latency});
    AddKeyedAt(Expected, Key + 12, {Latency, 2000 + Latency});
    EXPECT_EQ(CountDiffering(Stream, Expected), 0u);
    EXPECT_EQ(Stream.back(), 0.0f);
}

// An audio thread that stops taking events makes the sender fail instead of losing a key up.
TEST(LiveKeying, RefusesEventsWhenTheAudioThreadStopsTakingThem)
{
    TLiveKeying Keying(Settings(), Delay);
    std::size_t Taken = 0;
    while (Taken < 1000 && Keying.KeyDown(Key, Start))
        ++Taken;
    EXPECT_EQ(Taken, TKeyEventRing::Capacity);
    RenderStream(Keying, std::vector<std::size_t>(3, 400));
    EXPECT_TRUE(Keying.KeyUp(Key, Start)) << "room again once the audio thread has read";
}

// On the band, live play hears the noise between the tones too, and the fading tone plus the noise stays
// within the tone's own peak, as files do.
TEST(LiveKeying, BandConditionsRunOnEveryBuffer)
{
    TLiveKeying Keying(Settings(), Latency);
    TBandSettings Band;
    Band.SnrDb = 0;
    Band.FadeDepthDb = 10;
    Keying.SetBandConditions(Band, 1);
    ASSERT_TRUE(Keying.KeyDown(Key, Start + FrameNs(Rate / 2)));
    const std::vector<float> Stream = RenderStream(Keying, std::vector<std::size_t>(200, 480), {0});
    const auto Loudest = [&](std::size_t From, std::size_t To) {
        float Peak = 0;
        for (std::size_t N = From; N < To; ++N)
            Peak = std::max(Peak, std::abs(Stream[N]));
        return Peak;
    };
    const float ToneAmplitude = std::pow(10.0f, -3.0f / 20);
    EXPECT_GT(Loudest(0, 480), 0.0f);                       // noise before any tone
    EXPECT_LE(Loudest(0, Stream.size()), ToneAmplitude);    // never above the tone's peak
    EXPECT_GT(Loudest(Rate, Stream.size()), Loudest(0, 480)); // the tone rises out of the noise
}

} // namespace
} // namespace vossik
