// vossik-cli --play on the band through a private PulseAudio: the noise at its SNR from the first sample to a word gap after the last tone, and a pitch per word.
#include "BandMeasures.h"
#include "ChildProcess.h"
#include "MorseEngine.h"
#include "PulseServer.h"
#include "ToneEdges.h"
#include "WordPitches.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <thread>

namespace vossik::testing {
namespace {

using namespace std::chrono_literals;

// What the sink played while vossik-cli ran with Args on the built-in output, and a little after.
std::vector<std::int16_t> PlayedBy(const TPulseServer& Server, const std::vector<std::string>& Args)
{
    TSinkRecording Recording(Server);
    TChildProcess Cli(VOSSIK_CLI_PROGRAM, Args, {"VOSSIK_MIDI_OUTPUT=builtin"});
    EXPECT_EQ(Cli.Wait(30s), 0) << Cli.Errors();
    std::this_thread::sleep_for(300ms);
    return Recording.Stop();
}

class LiveBand : public ::testing::Test {
protected:
    TPulseServer FServer;
};

// Two dashes at 10 WPM (360 ms, a word gap of 840 ms between them) in noise at 6 dB: the noise fills
// the gaps at that ratio, starts before the first tone, ends a word gap after the last, as an audio file
// ends, and the sum stays within the tone's -3 dBFS.
TEST_F(LiveBand, NoiseFillsThePlayAtTheStatedSnr)
{
    const std::vector<std::int16_t> Samples =
        PlayedBy(FServer, {"--play", "--wpm", "10", "--tone", "600", "--snr", "6", "T T"});
    const TToneInNoise Heard = MeasureToneInNoise(Samples, SinkRate, 600);
    ASSERT_EQ(Heard.Tones.size(), 2u);
    for (const auto& [On, Off] : Heard.Tones)
        EXPECT_NEAR(Off - On, 360, 15);
    EXPECT_NEAR(Heard.Tones[1].first - Heard.Tones[0].second, 840, 15);
    EXPECT_NEAR(Heard.SnrDb, 6, 1.5);
    EXPECT_NEAR(Heard.LeadInDb, 0, 1.5) << "the same noise before the first tone";
    EXPECT_GE(Heard.Tones.front().first - Heard.SoundFromMs, 150) << "noise before the first tone";
    EXPECT_NEAR(Heard.SoundToMs - Heard.Tones.back().second, 840, 100) << "noise for a word gap after the last tone";
    EXPECT_LE(PeakDbfs(Samples, SinkRate, 0, 1e12), -3 + 0.05);
}

// --tone LOW-HIGH live: each word at its own pitch in the range, the pitches an audio file of the same
// seed has.
TEST_F(LiveBand, EachWordSoundsAtItsOwnPitch)
{
    const std::vector<std::int16_t> Samples = PlayedBy(
        FServer, {"--play", "--wpm", "10", "--tone", "500-800", "--chars", "T", "--group-size", "1", "--groups", "4", "--seed", "1"});
    const std::vector<double> Edges = FindToneEdges(Samples, SinkRate, 650);
    const std::vector<double> Expected = WordPitches(BuildMorseSequence(u"T T T T"), 500, 800, 1);
    ASSERT_EQ(Edges.size(), 2 * Expected.size());
    std::set<long> Heard;
    for (std::size_t I = 0; I < Expected.size(); ++I) {
        // The pitch from the first and last rising zero crossings inside the tone, clear of its ramps.
        const auto From = static_cast<std::size_t>((Edges[2 * I] + 20) * SinkRate / 1000);
        const auto To = static_cast<std::size_t>((Edges[2 * I + 1] - 20) * SinkRate / 1000);
        double First = -1, Last = -1;
        int Periods = -1;
        for (std::size_t N = From + 1; N < To; ++N)
            if (Samples[N - 1] < 0 && Samples[N] >= 0) {
                const double At = double(N - 1) + double(-Samples[N - 1]) / double(Samples[N] - Samples[N - 1]);
                if (First < 0)
                    First = At;
                Last = At;
                ++Periods;
            }
        const double Hz = Periods * double(SinkRate) / (Last - First);
        EXPECT_NEAR(Hz, Expected[I], 1.0) << "word " << I;
        EXPECT_TRUE(Hz >= 500 - 1 && Hz <= 800 + 1) << Hz;
        Heard.insert(std::lround(Hz));
    }
    EXPECT_GE(Heard.size(), 2u) << "words at different pitches";
}

// Ctrl+C in the middle of a dash on a band with faint noise (which lets the tone be found): the dash is
// cut short with its fade, and the noise ends with it, with nothing after.
TEST_F(LiveBand, InterruptSilencesTheBandAtOnce)
{
    TSinkRecording Recording(FServer);
    // At 5 WPM the first dash lasts from some 300 ms after the start to past 1 s.
    TChildProcess Cli(VOSSIK_CLI_PROGRAM, {"--play", "--wpm", "5", "--tone", "600", "--snr", "30", "TT"}, {"VOSSIK_MIDI_OUTPUT=builtin"});
    std::this_thread::sleep_for(800ms);
    kill(Cli.Pid(), SIGINT);
    EXPECT_EQ(Cli.Wait(30s), 128 + SIGINT) << Cli.Errors();
    std::this_thread::sleep_for(300ms);
    const std::vector<std::int16_t> Samples = Recording.Stop();
    const std::vector<double> Edges = FindToneEdges(Samples, SinkRate, 600);
    ASSERT_EQ(Edges.size(), 2u);
    EXPECT_GT(PeakDbfs(Samples, SinkRate, 0, Edges.front() - 5), -50) << "noise before the tone";
    EXPECT_LT(Edges.back() - Edges.front(), 700) << "the dash sounding at the signal is cut short";
    EXPECT_LT(PeakDbfs(Samples, SinkRate, Edges.back() + 5, 1e12), -70) << "the noise ends with the tone";
}

} // namespace
} // namespace vossik::testing
