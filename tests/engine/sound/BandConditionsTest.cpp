// Tests of band conditions measured on the audio files written, by computations of their own: the SNR from
// the tone's amplitude and the noise's spectrum, the fading's depth from the envelope, another station by
// its pitch, a pitch per word by counting zero crossings, and the speed ramp by the length of the dots.
#include "AudioByName.h"
#include "BandMeasures.h"
#include "MorseAudio.h"
#include "MorseEngine.h"
#include "ScratchFolderTest.h"
#include "WordPitches.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace vossik {
namespace {

namespace fs = std::filesystem;
using testing::TScratchFolderTest;

constexpr int Rate = 44100;

// One tone of DownSeconds at the start, then silence until TotalSeconds; a tick lasts 1/960 s here.
TMorseSequence KeyDownThenUp(double DownSeconds, double TotalSeconds)
{
    TMorseSequence Sequence;
    Sequence.TempoMicroseconds = 500000;
    Sequence.Notes.push_back({0, std::int32_t(DownSeconds * 960), 0, 0});
    Sequence.TotalTicks = Sequence.LoopTicks = std::int32_t(TotalSeconds * 960);
    Sequence.DisplayText.assign(1, u'-');
    return Sequence;
}

class BandConditionsTest : public TScratchFolderTest {
protected:
    // Writes the sequence as a WAV file and reads its samples back through libsndfile, in -1..1, without the
    // quiet lead-in and tail, so times count from the sequence's start; Whole keeps the file's every sample.
    std::vector<double> Render(const TMorseSequence& Sequence, const TAudioSettings& Settings)
    {
        const fs::path Path = Dir / "band.wav";
        testing::SaveAudioByName(Path, Sequence, 77, Settings);
        SF_INFO Info{};
        SNDFILE* File = sf_open(Path.c_str(), SFM_READ, &Info);
        EXPECT_NE(File, nullptr);
        std::vector<double> Samples(static_cast<std::size_t>(Info.frames));
        if (File) {
            Samples.resize(static_cast<std::size_t>(sf_readf_double(File, Samples.data(), Info.frames)));
            sf_close(File);
        }
        Whole = Samples;
        const auto Quiet = static_cast<std::ptrdiff_t>(QuietFrames(Sequence, Rate));
        if (std::ssize(Samples) < 2 * Quiet)
            return {};
        return {Samples.begin() + Quiet, Samples.end() - Quiet};
    }

    std::vector<double> Whole;
};

// The samples from one time to another, in seconds.
std::vector<double> Slice(const std::vector<double>& Samples, double From, double To)
{
    return {Samples.begin() + std::ptrdiff_t(From * Rate), Samples.begin() + std::ptrdiff_t(To * Rate)};
}

using testing::BandPower;
using testing::Db;
using testing::SineAmplitude;

TEST_F(BandConditionsTest, NoiseHoldsTheStatedSnrInItsBandFromFirstSampleToLastAndNothingClips)
{
    for (const double Snr : {-20.0, 0.0, 30.0}) {
        TAudioSettings Settings;
        Settings.ToneHz = 700;
        Settings.Band.SnrDb = Snr;
        Settings.Seed = 11;
        const std::vector<double> Samples = Render(KeyDownThenUp(2, 4), Settings);
        ASSERT_EQ(Samples.size(), std::size_t(4 * Rate));
        const double Tone = SineAmplitude(Slice(Samples, 0.05, 1.95), Rate, 700);
        const double Noise = BandPower(Slice(Samples, 2.05, 4.0), Rate, 300, 2800);
        EXPECT_NEAR(Db(Tone * Tone / 2 / Noise), Snr, 1.0) << Snr;
        // Nothing beyond the band's edges but the filter's slopes: an octave out, 20 dB down at least.
        EXPECT_LT(Db(BandPower(Slice(Samples, 2.05, 4.0), Rate, 6000, 20000) / Noise), -20) << Snr;
        const auto Loudest = std::max_element(Samples.begin(), Samples.end(), [](double A, double B) { return std::abs(A) < std::abs(B); });
        EXPECT_LE(std::abs(*Loudest), std::pow(10.0, -3.0 / 20) + 1.0 / 32768) << Snr;
        // The noise plays through the quiet lead-in and tail too, at the same level.
        EXPECT_NEAR(Db(BandPower(Slice(Whole, 0, 0.1), Rate, 300, 2800) / Noise), 0, 1.0) << Snr;
        const double WholeSeconds = double(Whole.size()) / Rate;
        for (const double Edge : {0.0, WholeSeconds - 0.01})
            EXPECT_GT(*std::max_element(Whole.begin() + std::ptrdiff_t(Edge * Rate), Whole.begin() + std::ptrdiff_t((Edge + 0.01) * Rate)), 0)
                << Snr << " at " << Edge;
    }
}

TEST_F(BandConditionsTest, FadingSwingsByItsDepthAndTheSeedRepeatsTheSound)
{
    TAudioSettings Settings;
    Settings.ToneHz = 700;
    Settings.Band.FadeDepthDb = 12;
    Settings.Band.FadeRateHz = 2;
    Settings.Seed = 3;
    const std::vector<double> Samples = Render(KeyDownThenUp(4, 4.1), Settings);
    // The envelope over windows of 20 ms, 14 periods of the tone.
    std::vector<double> Envelope;
    for (double At = 0.05; At + 0.02 < 3.95; At += 0.02)
        Envelope.push_back(SineAmplitude(Slice(Samples, At, At + 0.02), Rate, 700));
    const auto [Low, High] = std::minmax_element(Envelope.begin(), Envelope.end());
    EXPECT_NEAR(20 * std::log10(*High / *Low), 12, 0.5);
    EXPECT_EQ(Render(KeyDownThenUp(4, 4.1), Settings), Samples);
    Settings.Seed = 4;
    EXPECT_NE(Render(KeyDownThenUp(4, 4.1), Settings), Samples);
}

TEST_F(BandConditionsTest, AnotherStationKeysAtItsOwnPitchAndLevel)
{
    TAudioSettings Settings;
    Settings.ToneHz = 600;
    TQrmSignal Station;
    Station.Sequence = TimedMorseSequence(u"TEST", DefaultMorseSettings(), {20, {}, {}});
    Station.FrequencyHz = 1000;
    Station.LevelDb = 4;
    Settings.Band.Qrm.push_back(Station);
    const std::vector<double> Samples = Render(KeyDownThenUp(1, 4), Settings);
    const double Tone = SineAmplitude(Slice(Samples, 0.05, 0.95), Rate, 600);
    // The station keys on and off, over and over: loud in some windows, silent in others.
    std::vector<double> Other;
    for (double At = 0; At + 0.05 < 4; At += 0.025)
        Other.push_back(SineAmplitude(Slice(Samples, At, At + 0.05), Rate, 1000));
    const auto [Low, High] = std::minmax_element(Other.begin(), Other.end());
    EXPECT_NEAR(20 * std::log10(*High / Tone), 4, 0.5);
    EXPECT_LT(*Low, *High / 100);
    // It repeats: still keying in the last second, long after its text's first pass.
    EXPECT_GT(*std::max_element(Other.end() - 40, Other.end()), *High / 2);
}

TEST_F(BandConditionsTest, EachWordHasItsOwnPitchInTheRange)
{
    TAudioSettings Settings;
    Settings.ToneHz = 400;
    Settings.ToneHighHz = 1200;
    Settings.Seed = 5;
    const TMorseSequence Sequence = TimedMorseSequence(u"T T T T T T", DefaultMorseSettings(), {10, {}, {}});
    const std::vector<double> Samples = Render(Sequence, Settings);
    const std::vector<double> Expected = WordPitches(Sequence, 400, 1200, 5);
    std::set<int> Heard;
    for (std::size_t I = 0; I < Sequence.Notes.size(); ++I) {
        const double Start = Sequence.Notes[I].StartTick * Sequence.TempoMicroseconds / 1e6 / MidiPPQ;
        // Zero crossings over 300 ms of the 360 ms dash.
        const std::vector<double> Dash = Slice(Samples, Start + 0.03, Start + 0.33);
        int Crossings = 0;
        for (std::size_t N = 1; N < Dash.size(); ++N)
            Crossings += (Dash[N - 1] < 0) != (Dash[N] < 0);
        const double Hz = Crossings / 2.0 / 0.3;
        EXPECT_NEAR(Hz, Expected[I], 5) << I;
        EXPECT_GE(Hz, 395);
        EXPECT_LE(Hz, 1205);
        Heard.insert(int(std::lround(Hz / 10)));
    }
    EXPECT_GE(Heard.size(), 4u);
}

TEST_F(BandConditionsTest, SpeedRampShortensTheDotsStepByStep)
{
    std::u16string Text;
    for (int I = 0; I < 16; ++I)
        Text += u"EEEEE ";
    // A step every 6 s: 20 WPM, then 21, 22...
    const TMorseSequence Sequence = TimedMorseSequence(Text, DefaultMorseSettings(), {20, {}, 0.1});
    TAudioSettings Settings;
    Settings.ToneHz = 1000;
    const std::vector<double> Samples = Render(Sequence, Settings);
    // Each tone's length between its half-amplitude points: the sine's peaks above half, joined over a period.
    const double Half = std::pow(10.0, -3.0 / 20) / 2;
    std::vector<std::pair<double, double>> Tones; // start, length in seconds
    std::ptrdiff_t LastLoud = -Rate;
    for (std::size_t N = 0; N < Samples.size(); ++N) {
        if (std::abs(Samples[N]) < Half)
            continue;
        if (std::ptrdiff_t(N) - LastLoud > Rate / 1000)
            Tones.push_back({double(N) / Rate, 0});
        LastLoud = std::ptrdiff_t(N);
        Tones.back().second = double(N) / Rate - Tones.back().first;
    }
    ASSERT_EQ(Tones.size(), 80u);
    // The mean length in each step; against the first step's, which takes away the measure's own offset,
    // each is shorter by what the speeds say. Each edge is rounded to a tick, so single tones vary more.
    std::vector<double> Sum(4), Count(4);
    for (const auto& [Start, Length] : Tones) {
        const auto Step = static_cast<std::size_t>(Start / 6);
        Sum[Step] += Length * 1000;
        ++Count[Step];
    }
    for (std::size_t Step = 1; Step < 3; ++Step)
        EXPECT_NEAR(Sum[0] / Count[0] - Sum[Step] / Count[Step], 1200.0 / 20 - 1200.0 / double(20 + Step), 0.3) << Step;
    EXPECT_GE(Tones.back().first, 2 * 6);
}

TEST_F(BandConditionsTest, ConditionsAreForTheKeyedToneOnly)
{
    TAudioSettings Settings;
    Settings.Instrument = true;
    Settings.Band.SnrDb = 10;
    EXPECT_THROW(
        {
            try {
                testing::SaveAudioByName(Dir / "i.wav", BuildMorseSequence(u"E"), 77, Settings);
            } catch (const Exception& Error) {
                EXPECT_STREQ(Error.what(), "Band conditions and a pitch per word are for the keyed tone, not the instrument.");
                throw;
            }
        },
        Exception);
    Settings.Instrument = false;
    Settings.Band.SnrDb = 41;
    EXPECT_THROW(testing::SaveAudioByName(Dir / "i.wav", BuildMorseSequence(u"E"), 77, Settings), Exception);
    EXPECT_TRUE(Listing().empty());
}

} // namespace
} // namespace vossik
