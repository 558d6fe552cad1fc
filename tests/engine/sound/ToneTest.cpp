// Tests of the keyed tone: the generator against the envelope and sine computed here, files of every main
// type read back with libsndfile, and Morse read back from a WAV file by Debian's morse2ascii.
#include "AudioByName.h"
#include "MorseAudio.h"
#include "MorseEngine.h"
#include "ScratchFolderTest.h"
#include "ToneGenerator.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <set>
#include <sstream>

namespace vossik {
namespace {

namespace fs = std::filesystem;

TMorseSequence SequenceAt(std::u16string_view Text, int WPM)
{
    TMorseSequence Sequence = BuildMorseSequence(Text);
    Sequence.TempoMicroseconds = MorseTempoForWPM(WPM);
    return Sequence;
}

// The silence a file opens and closes with: a word gap, seven dots of 1200/WPM ms, to the nearest frame.
std::int64_t QuietFrames(int WPM, std::int32_t Rate)
{
    return TickFrame(7 * 64, MorseTempoForWPM(WPM), Rate);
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

// Lossless types hold the generator's samples exactly between a word gap of silence before and after; lossy
// ones decode to tones starting within 2 ms of each note's half-amplitude point after that silence, in a file
// as long as the audio give or take a codec frame.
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
    const std::int64_t Quiet = QuietFrames(18, Rate);
    EXPECT_NEAR(double(Quiet), 7 * 1200.0 / 18 * Rate / 1000, 1.0);
    std::vector<std::int16_t> Samples(static_cast<std::size_t>(Quiet), 0);
    const std::vector<std::int16_t> Tones = Generate(Sequence, Tone);
    Samples.insert(Samples.end(), Tones.begin(), Tones.end());
    Samples.insert(Samples.end(), static_cast<std::size_t>(Quiet), 0);
    if (Extension == "wav" || Extension == "flac") {
        EXPECT_EQ(Audio.Samples, std::vector<short>(Samples.begin(), Samples.end()));
        return;
    }
    EXPECT_NEAR(double(Audio.Samples.size()), double(Samples.size()), 2.0 * Rate / 100);
    const std::vector<std::int64_t> Found = Onsets(Audio, 23197); // the peak at -3 dBFS
    ASSERT_EQ(Found.size(), Sequence.Notes.size());
    const auto HalfRise = static_cast<std::int64_t>(Rate * 0.0025);
    for (std::size_t I = 0; I < Found.size(); ++I) {
        const auto Edge = Quiet + TickFrame(Sequence.Notes[I].StartTick, Sequence.TempoMicroseconds, Rate) + HalfRise;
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

// The silence around a file is the word gap as the sequence has it: seven dots at the Morse speed, the
// stretched gap under Farnsworth spacing, seven of the chosen note values in Musical mode; never under 100 ms.
TEST_F(ToneFileTest, FilesOpenAndCloseWithAWordGapOfSilence)
{
    struct TCase {
        const char* Name;
        TMorseSequence Sequence;
        double QuietMs;
    };
    TMorseSettings Musical = DefaultMorseSettings();
    Musical.Mode = TMorseMode::mmMusical;
    Musical.BPM = 300;
    Musical.DotDenominator = 32;
    TMorseSequence Fast = BuildMorseSequence(u"E");
    Fast.TempoMicroseconds = 20000; // a dot of 2.7 ms, which no setting gives: the floor of 100 ms holds
    const TCase Cases[] = {
        {"18 WPM", SequenceAt(u"E", 18), 7 * 1200.0 / 18},
        {"60 WPM", SequenceAt(u"E", 60), 7 * 1200.0 / 60},
        // At 20/10 each gap unit gains 3200/19 ticks of 3.75 ms.
        {"Farnsworth 20/10", FarnsworthSpacing(SequenceAt(u"E", 20), 20, 10), 7 * 60 + 1179 * 60.0 / 64},
        // A 1/32 note at 300 BPM lasts 25 ms.
        {"Musical 1/32 at 300 BPM", BuildMorseSequence(u"E", Musical), 7 * 25},
        {"Floor", Fast, 100},
        {"No tones", SequenceAt(u" ", 18), 7 * 1200.0 / 18},
    };
    TAudioSettings Settings;
    Settings.RiseMs = 1;
    const TToneSettings Tone{NoteFrequency(77), 1, -3, DefaultSampleRate};
    const auto Sounding = [](short Sample) { return Sample != 0; };
    for (const TCase& Case : Cases) {
        testing::SaveAudioByName(Dir / "e.wav", Case.Sequence, 77, Settings);
        const std::vector<short> File = ReadBack(Dir / "e.wav").Samples;
        const std::vector<std::int16_t> Tones = Generate(Case.Sequence, Tone);
        const double Quiet = Case.QuietMs * DefaultSampleRate / 1000;
        ASSERT_NEAR(double(File.size()), double(Tones.size()) + 2 * Quiet, 2.0) << Case.Name;
        if (Case.Sequence.Notes.empty()) {
            EXPECT_EQ(std::find_if(File.begin(), File.end(), Sounding), File.end()) << Case.Name;
            continue;
        }
        // The generator's samples, from its first sound to its last, sit between the two silences.
        const auto Silent = [&](auto From, auto To) { return double(std::find_if(From, To, Sounding) - From); };
        EXPECT_NEAR(Silent(File.begin(), File.end()), Quiet + Silent(Tones.begin(), Tones.end()), 1.0) << Case.Name;
        EXPECT_NEAR(Silent(File.rbegin(), File.rend()), Quiet + Silent(Tones.rbegin(), Tones.rend()), 1.0) << Case.Name;
    }
}

// Debian's Morse decoder reads the text back, in lower case, from a WAV file as the command line writes it
// (18 WPM by default) and at other speeds, words apart.
TEST_F(ToneFileTest, Morse2asciiReadsTheTextBack)
{
    const auto Decoded = [&](const TMorseSequence& Sequence) {
        testing::SaveAudioByName(Dir / "code.wav", Sequence, 77, {});
        const std::string Command = "timeout 30 " MORSE2ASCII_PROGRAM " '" + (Dir / "code.wav").string() + "' 2>/dev/null </dev/null";
        std::FILE* Pipe = ::popen(Command.c_str(), "r");
        EXPECT_NE(Pipe, nullptr);
        std::string Output;
        char Buffer[4096];
        while (const std::size_t Read = Pipe ? std::fread(Buffer, 1, sizeof Buffer, Pipe) : 0)
            Output.append(Buffer, Read);
        if (Pipe)
            ::pclose(Pipe);
        // The decoder puts two spaces between words and around the text.
        std::istringstream Words(Output);
        std::string Text;
        for (std::string Word; Words >> Word;)
            Text += (Text.empty() ? "" : " ") + Word;
        return Text;
    };
    EXPECT_EQ(Decoded(BuildMorseSequence(u"CQ TEST DE VOSSIK")), "cq test de vossik");
    for (const int WPM : {5, 15, 20, 30, 60})
        EXPECT_EQ(Decoded(SequenceAt(u"PARIS1234 CQ", WPM)), "paris1234 cq") << WPM << " WPM";
    EXPECT_EQ(Decoded(FarnsworthSpacing(SequenceAt(u"CQ TEST DE VOSSIK", 20), 20, 8)), "cq test de vossik");
}

} // namespace
} // namespace vossik
