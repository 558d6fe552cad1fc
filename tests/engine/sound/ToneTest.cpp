// Tests of the keyed tone: the generator against the envelope and sine computed here, files of every main
// type read back with libsndfile, and Morse read back from a WAV file by Debian's morse2ascii.
#include "AudioByName.h"
#include "MorseAudio.h"
#include "MorseEngine.h"
#include "ScratchFolderTest.h"
#include "ToneGenerator.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <set>

namespace vossik {
namespace {

namespace fs = std::filesystem;

TMorseSequence SequenceAt(std::u16string_view Text, int WPM)
{
    TMorseSequence Sequence = BuildMorseSequence(Text);
    Sequence.TempoMicroseconds = MorseTempoForWPM(WPM);
    return Sequence;
}

std::vector<std::int16_t> Generate(const TMorseSequence& Sequence, const TToneSettings& Tone)
{
    TToneGenerator Generator(Sequence, Tone);
    std::vector<std::int16_t> Samples;
    std::vector<std::int16_t> Block(1000); // a size that splits tones across blocks
    while (const std::size_t Frames = Generator.Render(Block.data(), Block.size()))
        Samples.insert(Samples.end(), Block.begin(), Block.begin() + static_cast<std::ptrdiff_t>(Frames));
    EXPECT_EQ(static_cast<std::int64_t>(Samples.size()), Generator.TotalFrames());
    return Samples;
}

// What the tone should be at every frame, computed from the definition: each note's edges in exact
// seconds rounded to frames, a raised-cosine rise over R frames from the key-down frame and a fall from the
// key-up frame, and a sine that starts at phase zero with each tone.
std::vector<double> Expected(const TMorseSequence& Sequence, const TToneSettings& Tone, std::size_t Frames)
{
    const double Peak = std::pow(10.0, Tone.PeakDbfs / 20.0) * 32767.0;
    const long double FramesPerTick = (long double)Sequence.TempoMicroseconds / 1e6L / MidiPPQ * Tone.SampleRate;
    const auto R = static_cast<std::int64_t>(std::llround(Tone.RiseMs * Tone.SampleRate / 1000.0));
    std::vector<double> Wave(Frames, 0.0);
    for (const TMorseNote& Note : Sequence.Notes) {
        const auto Down = static_cast<std::int64_t>(std::llround(Note.StartTick * FramesPerTick));
        const auto Up = static_cast<std::int64_t>(std::llround((Note.StartTick + Note.DurationTicks) * FramesPerTick));
        for (std::int64_t N = Down; N < Up + R && N < std::int64_t(Frames); ++N) {
            double Level = 1.0;
            if (N - Down < R)
                Level = (1 - std::cos(std::numbers::pi * double(N - Down) / double(R))) / 2;
            if (N >= Up)
                Level = (1 + std::cos(std::numbers::pi * double(N - Up) / double(R))) / 2;
            Wave[N] = Peak * Level * std::sin(2 * std::numbers::pi * Tone.FrequencyHz * double(N - Down) / Tone.SampleRate);
        }
    }
    return Wave;
}

struct TToneCase {
    int WPM;
    double RiseMs, FrequencyHz, PeakDbfs;
    std::int32_t SampleRate;
};

class ToneGeneratorTest : public ::testing::TestWithParam<TToneCase> {};

// Every sample within one step of 16-bit rounding of the computed wave (which fixes the edges, the steady
// level, frequency and peak), and exactly zero wherever the computed wave is silent.
TEST_P(ToneGeneratorTest, SamplesFollowTheKeyedSineExactly)
{
    const TToneCase& Case = GetParam();
    const TMorseSequence Sequence = SequenceAt(u"PARIS 0?", Case.WPM);
    const TToneSettings Tone{Case.FrequencyHz, Case.RiseMs, Case.PeakDbfs, Case.SampleRate};
    const std::vector<std::int16_t> Samples = Generate(Sequence, Tone);
    const std::vector<double> Wave = Expected(Sequence, Tone, Samples.size());
    double Worst = 0;
    std::size_t Zeros = 0;
    for (std::size_t N = 0; N < Samples.size(); ++N) {
        Worst = std::max(Worst, std::abs(Samples[N] - Wave[N]));
        if (Wave[N] == 0.0) {
            ASSERT_EQ(Samples[N], 0) << "frame " << N;
            ++Zeros;
        }
    }
    EXPECT_LE(Worst, 1.0);
    EXPECT_GT(Zeros, Samples.size() / 8);
    // The file ends with the sequence, or with the last ramp down when that ends later.
    const auto End = TickFrame(Sequence.TotalTicks, Sequence.TempoMicroseconds, Case.SampleRate);
    EXPECT_GE(static_cast<std::int64_t>(Samples.size()), End);
}

INSTANTIATE_TEST_SUITE_P(Tone, ToneGeneratorTest,
                         ::testing::Values(TToneCase{18, 5, 698.456, -3, 44100}, TToneCase{5, 20, 100, -20, 8000},
                                           TToneCase{60, 20, 4000, 0, 48000}, TToneCase{40, 1, 3000, -60, 192000},
                                           TToneCase{25, 3.3, 1234.5, -6, 22050}));

// Equal tones are equal to the sample: every dot of a text is the same block.
TEST(ToneGenerator, EveryDotHasTheSameSamples)
{
    const TMorseSequence Sequence = SequenceAt(u"EEEEEEEEEE", 18);
    const TToneSettings Tone{700, 5, -3, 44100};
    const std::vector<std::int16_t> Samples = Generate(Sequence, Tone);
    // Rounding each edge once makes a dot one of two lengths in frames; each length has one set of samples.
    std::map<std::int64_t, std::set<std::vector<std::int16_t>>> DotsByLength;
    for (const TMorseNote& Note : Sequence.Notes) {
        const auto Down = TickFrame(Note.StartTick, Sequence.TempoMicroseconds, 44100);
        const auto Up = TickFrame(Note.StartTick + Note.DurationTicks, Sequence.TempoMicroseconds, 44100);
        DotsByLength[Up - Down].emplace(Samples.begin() + Down, Samples.begin() + Up + 220);
    }
    EXPECT_LE(DotsByLength.size(), 2u);
    for (const auto& [Length, Dots] : DotsByLength)
        EXPECT_EQ(Dots.size(), 1u) << Length;
}

// A key that goes up during the ramp up turns back from the level reached, without a jump.
TEST(KeyedTone, KeyUpDuringTheRiseFallsFromTheLevelReached)
{
    TKeyedTone Tone(TToneSettings{1000, 1, 0, 48000}); // 48 frames of rise
    std::vector<float> Samples(200);
    Tone.KeyDown();
    Tone.Render(Samples.data(), 10);
    Tone.KeyUp();
    Tone.Render(Samples.data() + 10, 190);
    for (std::size_t N = 1; N < 20; ++N) {
        const double Envelope = std::abs(Samples[N]) / std::max(1e-9, std::abs(std::sin(2 * std::numbers::pi * 1000 * N / 48000)));
        const double Rise = (1 - std::cos(std::numbers::pi * double(N <= 10 ? N : 20 - N) / 48)) / 2;
        EXPECT_NEAR(Envelope, Rise, 1e-4) << N;
    }
    EXPECT_FALSE(Tone.Sounding());
    for (std::size_t N = 20; N < Samples.size(); ++N)
        ASSERT_EQ(Samples[N], 0.0f) << N;
}

struct TReadBack {
    SF_INFO Info{};
    std::vector<short> Samples;
};

TReadBack ReadBack(const fs::path& Path)
{
    TReadBack Audio;
    SNDFILE* File = sf_open(Path.c_str(), SFM_READ, &Audio.Info);
    if (!File)
        throw std::runtime_error("libsndfile cannot read " + Path.string() + ": " + sf_strerror(nullptr));
    Audio.Samples.resize(static_cast<std::size_t>(Audio.Info.frames * Audio.Info.channels));
    Audio.Samples.resize(static_cast<std::size_t>(sf_readf_short(File, Audio.Samples.data(), Audio.Info.frames)));
    sf_close(File);
    return Audio;
}

// The frames where the sound first rises above half the peak, for each stretch louder than that.
std::vector<std::int64_t> Onsets(const TReadBack& Audio, int Peak)
{
    std::vector<std::int64_t> Found;
    std::int64_t Quiet = 1 << 30;
    for (std::size_t N = 0; N < Audio.Samples.size(); ++N) {
        if (std::abs(Audio.Samples[N]) > Peak / 2) {
            if (Quiet > Audio.Info.samplerate / 200)
                Found.push_back(static_cast<std::int64_t>(N));
            Quiet = 0;
        } else {
            ++Quiet;
        }
    }
    return Found;
}

class ToneFileTest : public testing::TScratchFolderTest, public ::testing::WithParamInterface<const char*> {};

// Lossless types hold the generator's samples exactly; lossy ones decode to tones starting within 2 ms
// of each note's half-amplitude point, in a file as long as the audio give or take a codec frame.
TEST_P(ToneFileTest, FileReadsBackAsTheTone)
{
    const std::string Extension = GetParam();
    const TMorseSequence Sequence = SequenceAt(u"SOS", 18);
    const fs::path Target = Dir / ("sos." + Extension);
    testing::SaveAudioByName(Target, Sequence, 77, {});
    const TReadBack Audio = ReadBack(Target);
    const std::int32_t Rate = Extension == "opus" ? DefaultOpusSampleRate : DefaultSampleRate;
    EXPECT_EQ(Audio.Info.channels, 1);
    EXPECT_EQ(Audio.Info.samplerate, Rate);
    TToneSettings Tone{NoteFrequency(77), 5, -3, Rate};
    const std::vector<std::int16_t> Samples = Generate(Sequence, Tone);
    if (Extension == "wav" || Extension == "flac") {
        EXPECT_EQ(Audio.Samples, std::vector<short>(Samples.begin(), Samples.end()));
        return;
    }
    EXPECT_NEAR(double(Audio.Samples.size()), double(Samples.size()), 2.0 * Rate / 100);
    const std::vector<std::int64_t> Found = Onsets(Audio, 23197); // the peak at -3 dBFS
    ASSERT_EQ(Found.size(), Sequence.Notes.size());
    const auto HalfRise = static_cast<std::int64_t>(Rate * 0.0025);
    for (std::size_t I = 0; I < Found.size(); ++I) {
        const auto Edge = TickFrame(Sequence.Notes[I].StartTick, Sequence.TempoMicroseconds, Rate) + HalfRise;
        EXPECT_NEAR(double(Found[I]), double(Edge), Rate * 0.002) << Extension << " tone " << I;
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ToneFileTest, ::testing::Values("wav", "flac", "ogg", "opus", "mp3"));

TEST_F(ToneFileTest, SameCommandGivesTheSameBytes)
{
    const TMorseSequence Sequence = SequenceAt(u"CQ", 25);
    for (const char* Extension : {"wav", "flac"}) {
        testing::SaveAudioByName(Dir / (std::string("a.") + Extension), Sequence, 77, {});
        testing::SaveAudioByName(Dir / (std::string("b.") + Extension), Sequence, 77, {});
        EXPECT_EQ(ReadBack(Dir / (std::string("a.") + Extension)).Samples.size(),
                  ReadBack(Dir / (std::string("b.") + Extension)).Samples.size());
        const auto Bytes = [](const fs::path& Path) {
            std::FILE* File = std::fopen(Path.c_str(), "rb");
            std::string Data;
            for (int Ch; File && (Ch = std::fgetc(File)) != EOF;)
                Data += static_cast<char>(Ch);
            if (File)
                std::fclose(File);
            return Data;
        };
        EXPECT_EQ(Bytes(Dir / (std::string("a.") + Extension)), Bytes(Dir / (std::string("b.") + Extension))) << Extension;
    }
}

// Debian's Morse decoder reads the text back, in lower case, from a WAV file; it wants some silence before
// the first tone, which is added here.
TEST_F(ToneFileTest, Morse2asciiReadsTheTextBack)
{
    for (const int WPM : {15, 20, 30}) {
        const TMorseSequence Sequence = SequenceAt(u"PARIS1234", WPM);
        testing::SaveAudioByName(Dir / "code.wav", Sequence, 77, {});
        const TReadBack Audio = ReadBack(Dir / "code.wav");
        SF_INFO Info = Audio.Info;
        SNDFILE* Padded = sf_open((Dir / "padded.wav").c_str(), SFM_WRITE, &Info);
        ASSERT_NE(Padded, nullptr);
        const std::vector<short> Silence(static_cast<std::size_t>(Info.samplerate / 10), 0);
        sf_writef_short(Padded, Silence.data(), static_cast<sf_count_t>(Silence.size()));
        sf_writef_short(Padded, Audio.Samples.data(), static_cast<sf_count_t>(Audio.Samples.size()));
        sf_close(Padded);

        const std::string Command = "timeout 30 " MORSE2ASCII_PROGRAM " '" + (Dir / "padded.wav").string() + "' </dev/null 2>&1";
        std::FILE* Pipe = ::popen(Command.c_str(), "r");
        ASSERT_NE(Pipe, nullptr);
        std::string Output;
        char Buffer[4096];
        while (const std::size_t Read = std::fread(Buffer, 1, sizeof Buffer, Pipe))
            Output.append(Buffer, Read);
        ::pclose(Pipe);
        EXPECT_NE(Output.find("paris1234"), std::string::npos) << WPM << " WPM: " << Output;
    }
}

} // namespace
} // namespace vossik
