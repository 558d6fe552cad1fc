// The built-in output heard through a private PulseAudio and a private PipeWire: the window's highlight against the sound, start, stop, repeated plays under load, the command line, gm's level.
#include "ChildProcess.h"
#include "MorseEngine.h"
#include "PulseServer.h"
#include "ToneEdges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <thread>

namespace vossik::testing {
namespace {

using namespace std::chrono_literals;

constexpr double RiseMs = 5;
constexpr double SilentDbfs = -70;
constexpr std::uint8_t MorseKey = 77;

double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A recording with the monotonic time of its first sample: where each found edge was heard.
struct THeard {
    std::vector<std::int16_t> Samples;
    double StartMs = 0; // on the monotonic clock
    std::vector<double> Edges; // ms from the first sample

    double At(std::size_t Edge) const { return StartMs + Edges[Edge]; }
    // From when on, in ms on the monotonic clock, nothing is heard, the last ramp included.
    double SilentFrom() const { return Edges.empty() ? StartMs : At(Edges.size() - 1) + RiseMs / 2; }
    // The loudest sample from a time on the monotonic clock to the end.
    double PeakAfter(double Ms) const { return PeakDbfs(Samples, SinkRate, Ms - StartMs, 1e12); }
    // The largest change from one sample to the next over the last tone, as a share of what a sine
    // of that frequency at full level can change by: a sound cut off rather than faded jumps further.
    double LastToneSteepness(double FrequencyHz) const
    {
        const auto From = static_cast<std::size_t>(std::max(0.0, Edges[Edges.size() - 2] - RiseMs) * SinkRate / 1000);
        int Largest = 0;
        for (std::size_t I = From + 1; I < Samples.size(); ++I)
            Largest = std::max(Largest, std::abs(Samples[I] - Samples[I - 1]));
        return Largest / (32767 * 2 * std::numbers::pi * FrequencyHz / SinkRate);
    }
};

THeard Heard(TSinkRecording& Recording, double FrequencyHz = NoteFrequency(MorseKey))
{
    THeard Result;
    Result.Samples = Recording.Stop();
    Result.Edges = FindToneEdges(Result.Samples, SinkRate, FrequencyHz);
    // Timed by the reads while the tone played.
    Result.StartMs = static_cast<double>(Result.Edges.empty() ? Recording.FirstSampleNs()
                                                             : Recording.FirstSampleNs(Result.Edges.front(), Result.Edges.back())) / 1e6;
    return Result;
}

// Every element and gap found keeps its length within Tolerance ms, and the gaps are true silence.
void ExpectTheSequence(const THeard& Sound, const std::vector<double>& Found, const std::vector<double>& Expected, double Tolerance)
{
    ASSERT_LE(Found.size(), Expected.size());
    for (std::size_t I = 1; I < Found.size(); ++I)
        EXPECT_NEAR(Found[I] - Found[I - 1], Expected[I] - Expected[I - 1], Tolerance) << (I % 2 ? "tone " : "gap ") << I / 2;
    for (std::size_t I = 1; I + 1 < Found.size(); I += 2)
        EXPECT_LT(PeakDbfs(Sound.Samples, SinkRate, Found[I] + RiseMs, Found[I + 1] - RiseMs), SilentDbfs) << "gap after tone " << I / 2;
}

// What morse2ascii, which no one here wrote, reads in the recording from 100 ms before the
// first tone (a longer silence ahead throws its level finding off).
std::string ReadBack(const TPulseServer& Server, const THeard& Sound)
{
    const auto Wav = Server.Folder() / "recording.wav";
    const auto From = static_cast<std::ptrdiff_t>(std::max(0.0, Sound.Edges.front() - 100) * SinkRate / 1000);
    WriteWav(Wav, std::vector<std::int16_t>(Sound.Samples.begin() + std::min(From, std::ssize(Sound.Samples)), Sound.Samples.end()), SinkRate);
    // The path is the server's own temporary folder: nothing in it needs quoting.
    FILE* Reader = popen(("/usr/bin/morse2ascii " + Wav.string() + " 2>&1").c_str(), "r");
    if (!Reader)
        return "morse2ascii did not start";
    std::string Output;
    for (int C; (C = std::fgetc(Reader)) != EOF;)
        Output += static_cast<char>(C);
    pclose(Reader);
    const std::size_t Decoded = Output.rfind("decoded morse data:");
    if (Decoded == std::string::npos)
        return Output;
    std::string Text = Output.substr(Decoded + 19);
    std::erase_if(Text, [](char C) { return std::isspace(static_cast<unsigned char>(C)); });
    return Text;
}

double Percentile(std::vector<double> Values, double Share)
{
    std::sort(Values.begin(), Values.end());
    return Values[std::min(Values.size() - 1, static_cast<std::size_t>(Share * static_cast<double>(Values.size())))];
}

class SoundServer : public ::testing::TestWithParam<TServerKind> {};

// The real window (offscreen) with Play pressed at start and a log of its Morse memo's highlight,
// ended by SIGTERM as by a desktop's log-out: each element is highlighted while it is heard, the
// sound ends with a ramp at once, and the program exits soon after.
// How soon a stop silences the tone, its fade included.
constexpr double SilentAfterStopMs = 50;

TEST_P(SoundServer, WindowHighlightsWhatIsHeardAndEndsAtOnce)
{
    TPulseServer Server(GetParam());
    TSinkRecording Recording(Server);
    const auto Log = Server.Folder() / "highlight.log";
    TChildProcess Window(VOSSIK_AUTOPLAY_PROGRAM, {},
                         {"VOSSIK_MIDI_OUTPUT=builtin", "QT_QPA_PLATFORM=offscreen", "VOSSIK_HIGHLIGHT_LOG=" + Log.string(),
                          "VOSSIK_CLICK_AFTER_MS=300"});
    std::this_thread::sleep_for(2600ms);
    const double Ended = NowMs();
    kill(Window.Pid(), SIGTERM);
    EXPECT_EQ(Window.Wait(30s), 128 + SIGTERM) << Window.Errors();
    const double Exited = NowMs();
    std::this_thread::sleep_for(150ms);
    const THeard Sound = Heard(Recording);

    ASSERT_GE(Sound.Edges.size(), 8u) << "some tones before the end";
    ASSERT_EQ(Sound.Edges.size() % 2, 0u) << "the last tone ended";
    // The last tone may have been cut by the end: the ones before it keep the sequence.
    const std::vector<double> Played(Sound.Edges.begin(), Sound.Edges.end() - 2);
    ExpectTheSequence(Sound, Played, SequenceEdges(BuildMorseSequence(u"TEST TEST SOS SOS")), 1.0);
    // The window answers the signal from its event loop, which a slow (sanitizer) build can hold up for a while.
    EXPECT_LT(Sound.PeakAfter(Ended + 100 + SilentAfterStopMs), SilentDbfs) << "after SIGTERM";
    EXPECT_LT(Sound.LastToneSteepness(NoteFrequency(MorseKey)), 1.05) << "the tone fades, never cut off";
    EXPECT_LT(Exited - std::max(Ended, Sound.SilentFrom()), 400) << "from the signal or the last sound to the exit";

    std::ifstream In(Log);
    std::vector<double> Highlights;
    bool On = false;
    for (std::string What; In >> What;) {
        long long Ns, Length;
        In >> Ns >> Length;
        if (What == "highlight" && (Length > 0) != On && (On = Length > 0))
            Highlights.push_back(static_cast<double>(Ns) / 1e6);
    }
    // Each highlight against the start of its tone, the key going down half a ramp before the edge.
    std::vector<double> Offsets;
    for (std::size_t I = 0; I < Highlights.size() && 2 * I < Sound.Edges.size(); ++I)
        Offsets.push_back(std::abs(Highlights[I] - (Sound.At(2 * I) - RiseMs / 2)));
    ASSERT_GE(Offsets.size(), 4u);
    EXPECT_LE(Percentile(Offsets, 0.5), 20) << "median of " << Offsets.size();
    EXPECT_LE(Percentile(Offsets, 0.95), 35) << "95th percentile of " << Offsets.size();
}

// vossik-cli --play on the default output (the built-in tone) with the tone's options: the tone
// has the frequency and level asked for, keeps the code, a Debian decoder reads it, and SIGINT in
// the middle of the next play ends the sound at once and the program soon after.
TEST_P(SoundServer, CommandLineStartsSoonPlaysReadablyAndStopsOnSigint)
{
    TPulseServer Server(GetParam());
    {
        TSinkRecording Recording(Server);
        TChildProcess Cli(VOSSIK_CLI_PROGRAM, {"--play", "--tone", "600", "--volume=-10", "--rise", "4", "PARIS"}, {"VOSSIK_MIDI_OUTPUT"});
        ASSERT_EQ(Cli.Wait(30s), 0) << Cli.Errors();
        const double Exited = NowMs();
        std::this_thread::sleep_for(100ms);
        const THeard Sound = Heard(Recording, 600);
        ASSERT_FALSE(Sound.Edges.empty());
        const std::vector<double> Expected = SequenceEdges(BuildMorseSequence(u"PARIS"));
        ASSERT_EQ(Sound.Edges.size(), Expected.size());
        ExpectTheSequence(Sound, Sound.Edges, Expected, 1.0);
        EXPECT_LT(Sound.PeakAfter(Sound.SilentFrom()), SilentDbfs) << "after the last tone";
        EXPECT_NEAR(PeakDbfs(Sound.Samples, SinkRate, 0, 1e12), -10, 0.5);
        EXPECT_EQ(ReadBack(Server, Sound), "paris");
        EXPECT_LT(Exited - Sound.SilentFrom(), 400) << "from the last sound to the exit";
    }
    TSinkRecording Recording(Server);
    TChildProcess Cli(VOSSIK_CLI_PROGRAM, {"--play", "TTTTTTTT"}, {"VOSSIK_MIDI_OUTPUT"});
    // Well inside the dashes.
    std::this_thread::sleep_for(700ms);
    const double Stopped = NowMs();
    kill(Cli.Pid(), SIGINT);
    EXPECT_EQ(Cli.Wait(30s), 128 + SIGINT) << Cli.Errors();
    const double Exited = NowMs();
    std::this_thread::sleep_for(100ms);
    const THeard Sound = Heard(Recording);
    ASSERT_GE(Sound.Edges.size(), 2u);
    EXPECT_EQ(Sound.Edges.size() % 2, 0u) << "the last tone ended";
    EXPECT_LT(Sound.PeakAfter(Stopped + SilentAfterStopMs), SilentDbfs) << "after SIGINT";
    EXPECT_LT(Sound.LastToneSteepness(NoteFrequency(MorseKey)), 1.05) << "the tone fades, never cut off";
    EXPECT_LT(Exited - std::max(Stopped, Sound.SilentFrom()), 400) << "from the signal or the last sound to the exit";
}

// Plays one after another in one process, as Play pressed again: every element and gap keeps its
// length within 1 ms in each. With every core busy a 40 ms buffer can run dry; live_tone_bench measures that.
TEST_P(SoundServer, RepeatedPlaysKeepEveryElement)
{
    TPulseServer Server(GetParam());
    TMorseSequence Sequence = BuildMorseSequence(u"PARIS");
    Sequence.TempoMicroseconds = MorseTempoForWPM(40);
    const std::vector<double> Expected = SequenceEdges(Sequence);
    for (int Play = 0; Play < 2; ++Play) {
        TSinkRecording Recording(Server);
        {
            TMorsePlayer Player(Sequence, MorseKey, CreateMidiOutput("builtin"));
            Player.Start();
            Player.WaitFor();
            ASSERT_EQ(Player.ErrorText(), "");
        }
        std::this_thread::sleep_for(200ms);
        const THeard Sound = Heard(Recording);
        ASSERT_EQ(Sound.Edges.size(), Expected.size()) << "play " << Play;
        ExpectTheSequence(Sound, Sound.Edges, Expected, 1.0);
    }
}

// The connection to the server is kept between plays: a server started again meanwhile (as after
// a desktop's sound settings are reset) is the one the next play sounds through.
TEST_P(SoundServer, PlaysThroughAServerStartedAgain)
{
    for (int Round = 0; Round < 2; ++Round) {
        TPulseServer Server(GetParam());
        TSinkRecording Recording(Server);
        {
            TMorsePlayer Player(BuildMorseSequence(u"T"), MorseKey, CreateMidiOutput("builtin"));
            Player.Start();
            Player.WaitFor();
            ASSERT_EQ(Player.ErrorText(), "") << "round " << Round;
        }
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(Heard(Recording).Edges.size(), 2u) << "round " << Round;
    }
}

// Plays stopped as soon as they start, as Play and Stop clicked at once: the server's answers to
// them, still on their way when each play ends, reach none of them, and the next play is whole.
TEST_P(SoundServer, PlaysStoppedAtOnceLeaveTheNextWhole)
{
    TPulseServer Server(GetParam());
    for (int Play = 0; Play < 3; ++Play) {
        TMorsePlayer Player(BuildMorseSequence(u"T"), MorseKey, CreateMidiOutput("builtin"));
        Player.Start();
        Player.Stop();
        Player.WaitFor();
    }
    std::this_thread::sleep_for(100ms);
    TSinkRecording Recording(Server);
    {
        TMorsePlayer Player(BuildMorseSequence(u"T"), MorseKey, CreateMidiOutput("builtin"));
        Player.Start();
        Player.WaitFor();
        ASSERT_EQ(Player.ErrorText(), "");
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Heard(Recording).Edges.size(), 2u);
}

// The General MIDI instrument is about as loud as the tone: its peak within 6 dB of -3 dBFS.
TEST_P(SoundServer, GeneralMidiIsAboutAsLoudAsTheTone)
{
    TPulseServer Server(GetParam());
    TSinkRecording Recording(Server);
    {
        TMorsePlayer Player(BuildMorseSequence(u"T"), MorseKey, CreateMidiOutput("gm"));
        Player.Start();
        Player.WaitFor();
        ASSERT_EQ(Player.ErrorText(), "");
    }
    const THeard Sound = Heard(Recording);
    EXPECT_NEAR(PeakDbfs(Sound.Samples, SinkRate, 0, 1e12), -3, 6);
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundServer, ::testing::Values(TServerKind::PulseAudio, TServerKind::PipeWire),
                         [](const auto& Info) { return std::string(ServerName(Info.param)); });

} // namespace
} // namespace vossik::testing
