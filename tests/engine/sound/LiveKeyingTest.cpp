// Live keying without a sound device: key events stamped in time come out at their exact frames, whatever the buffers.
#include "LiveKeying.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vossik {
namespace {

constexpr std::int32_t Rate = 48000;
constexpr std::int64_t Latency = 480;
constexpr std::uint8_t Key = 69;
constexpr std::int64_t Start = 1'000'000'000; // the first callback, in ns on the monotonic clock

std::int64_t FrameNs(std::int64_t Frame)
{
    return Frame * 1'000'000'000 / Rate;
}

TToneSettings Settings()
{
    TToneSettings Tone;
    Tone.SampleRate = Rate;
    Tone.FrequencyHz = NoteFrequency(Key);
    return Tone;
}

// The stream rendered in buffers of the given sizes; each callback comes Late[i] ns after its
// frames are due.
std::vector<float> RenderStream(TLiveKeying& Keying, const std::vector<std::size_t>& Sizes, const std::vector<std::int64_t>& Late)
{
    std::vector<float> Stream;
    for (std::size_t I = 0; I < Sizes.size(); ++I) {
        std::vector<float> Buffer(Sizes[I], 99.0f);
        Keying.Render(Buffer.data(), Buffer.size(), Start + FrameNs(static_cast<std::int64_t>(Stream.size())) + Late[I % Late.size()]);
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
        TLiveKeying Keying(Settings(), Latency);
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
            Keying.Render(Buffer.data(), Size, Now);
            Stream.insert(Stream.end(), Buffer.begin(), Buffer.end());
            Rendered += static_cast<std::int64_t>(Size);
        }
        std::vector<float> Expected(Stream.size());
        AddKeyedAt(Expected, Key, EventFrames);
        EXPECT_EQ(CountDiffering(Stream, Expected), 0u) << Case.Name;
        EXPECT_TRUE(Keying.Silent()) << Case.Name;
    }
}

// A stream that lost time (the device played 30 ms of silence of its own, and every callback
// has come 30 ms later since) catches up in the next silence once the loss has lasted a whole
// second: the tone after it sounds 30 ms earlier in the stream, so it keeps its place in time;
// the tone before it is untouched.
TEST(LiveKeying, CatchesUpTimeTheStreamLostWhileSilent)
{
    constexpr std::int64_t Lost = Rate * 30 / 1000, LostFrom = 10'000;
    const std::vector<std::int64_t> EventFrames = {1000, 5000, 120'000, 125'000};
    TLiveKeying Keying(Settings(), Latency);
    std::vector<float> Stream, Buffer(480);
    std::size_t Next = 0;
    for (std::int64_t Rendered = 0; Rendered < 130'000; Rendered += 480) {
        const std::int64_t Now = Start + FrameNs(Rendered) + (Rendered >= LostFrom ? FrameNs(Lost) : 0);
        for (; Next < EventFrames.size() && Start + FrameNs(EventFrames[Next] - Latency) <= Now; ++Next) {
            const std::int64_t Time = Start + FrameNs(EventFrames[Next] - Latency);
            ASSERT_TRUE(Next % 2 == 0 ? Keying.KeyDown(Key, Time) : Keying.KeyUp(Key, Time));
        }
        Keying.Render(Buffer.data(), Buffer.size(), Now);
        Stream.insert(Stream.end(), Buffer.begin(), Buffer.end());
    }
    std::vector<float> Expected(Stream.size());
    AddKeyedAt(Expected, Key, {1000, 5000, 120'000 - Lost, 125'000 - Lost});
    EXPECT_EQ(CountDiffering(Stream, Expected), 0u);
}

// All keys up ends every tone with its ramp, at its frame too; Silent says when the ramps have been rendered.
TEST(LiveKeying, AllKeysUpRampsEveryToneDownAndThenIsSilent)
{
    TLiveKeying Keying(Settings(), Latency);
    ASSERT_TRUE(Keying.KeyDown(Key, Start));
    ASSERT_TRUE(Keying.KeyDown(Key + 12, Start));
    std::vector<float> Stream = RenderStream(Keying, std::vector<std::size_t>(5, 400), {0});
    ASSERT_TRUE(Keying.AllKeysUp(Start + FrameNs(2000)));
    EXPECT_FALSE(Keying.Silent());
    const std::vector<float> Tail = RenderStream(Keying, std::vector<std::size_t>(10, 400), {FrameNs(2000)});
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
    TLiveKeying Keying(Settings(), Latency);
    std::size_t Taken = 0;
    while (Taken < 1000 && Keying.KeyDown(Key, Start))
        ++Taken;
    EXPECT_EQ(Taken, TKeyEventRing::Capacity);
    RenderStream(Keying, std::vector<std::size_t>(3, 400), {0});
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
