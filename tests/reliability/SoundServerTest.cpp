// The built-in output heard through a private PulseAudio server: the command line, the player on FluidSynth's pulseaudio driver, and the window.
#include "ChildProcess.h"
#include "KeyedToneOutput.h"
#include "MorseEngine.h"
#include "PulseServer.h"
#include "RecordingMidiOutput.h"
#include "ToneEdges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <thread>

namespace vossik::testing {
namespace {

using namespace std::chrono_literals;

constexpr double RiseMs = 5;
constexpr double SilentDbfs = -70;

// Checks the tone heard against the sequence: as many tones, every element and gap within
// 0.5 ms of its length, every edge within 1 ms of its place once the latency and the sink's
// clock rate are taken away, and true silence between tones.
void ExpectTheSequence(const std::vector<std::int16_t>& Samples, const std::vector<double>& Found, const std::vector<double>& Expected)
{
    ASSERT_EQ(Found.size(), Expected.size());
    for (std::size_t I = 1; I < Found.size(); ++I)
        EXPECT_NEAR(Found[I] - Found[I - 1], Expected[I] - Expected[I - 1], 0.5) << (I % 2 ? "tone " : "gap ") << I / 2;
    const std::vector<double> Errors = EdgeErrors(Found, Expected);
    for (std::size_t I = 0; I < Errors.size(); ++I)
        EXPECT_NEAR(Errors[I], 0, 1.0) << "edge " << I << " of " << Errors.size();
    for (std::size_t I = 1; I + 1 < Found.size(); I += 2)
        EXPECT_LT(PeakDbfs(Samples, SinkRate, Found[I] + RiseMs, Found[I + 1] - RiseMs), SilentDbfs) << "gap after tone " << I / 2;
}

// What morse2ascii, which no one here wrote, reads in the recording from 100 ms before the
// first tone (a longer silence ahead throws its level finding off).
std::string ReadBack(const TPulseServer& Server, const std::vector<std::int16_t>& Samples, double FirstToneMs)
{
    const auto Wav = Server.Folder() / "recording.wav";
    const auto From = static_cast<std::ptrdiff_t>(std::max(0.0, FirstToneMs - 100) * SinkRate / 1000);
    WriteWav(Wav, std::vector<std::int16_t>(Samples.begin() + std::min(From, std::ssize(Samples)), Samples.end()), SinkRate);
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

// vossik-cli --play through the default route: the default MIDI output's built-in tone, ALSA's
// default device, its PulseAudio plugin, the server.
TEST(SoundServer, CommandLinePlaysTheCodeOnTimeAndReadable)
{
    TPulseServer Server;
    TSinkRecording Recording(Server);
    TChildProcess Cli(VOSSIK_CLI_PROGRAM, {"--play", "PARIS"}, {"VOSSIK_MIDI_OUTPUT"});
    ASSERT_EQ(Cli.Wait(30s), 0) << Cli.Errors();
    std::this_thread::sleep_for(200ms);
    const std::vector<std::int16_t> Samples = Recording.Stop();

    const std::vector<double> Found = FindToneEdges(Samples, SinkRate, NoteFrequency(77));
    ASSERT_FALSE(Found.empty());
    ExpectTheSequence(Samples, Found, SequenceEdges(BuildMorseSequence(u"PARIS")));
    EXPECT_LT(PeakDbfs(Samples, SinkRate, Found.back() + RiseMs, 1e9), SilentDbfs) << "after the last tone";
    EXPECT_EQ(ReadBack(Server, Samples, Found.front()), "paris");
}

// The player on FluidSynth's own pulseaudio driver, stopped inside a dash: the dash ends one
// ramp after the stop, and nothing sounds after it.
TEST(SoundServer, StopEndsTheToneWithinOneRamp)
{
    TPulseServer Server;
    TSinkRecording Recording(Server);
    const auto Calls = std::make_shared<TMidiRecording>();
    {
        TMorsePlayer Player(BuildMorseSequence(u"TEST"), 77, std::make_unique<TRecordingMidiOutput>(Calls, CreateKeyedToneOutput({}, "pulseaudio")));
        Player.Start();
        // The first T is a dash of 200 ms: stop it halfway.
        ASSERT_TRUE(Calls->WaitForEvents(3, 5s)) << "open, program, note on";
        std::this_thread::sleep_for(100ms);
        Player.Stop();
        Player.WaitFor();
        ASSERT_EQ(Player.ErrorText(), "");
    }
    std::this_thread::sleep_for(100ms);
    const std::vector<std::int16_t> Samples = Recording.Stop();

    const auto Events = Calls->Events();
    const auto NoteOn = std::find_if(Events.begin(), Events.end(), [](const TMidiEvent& E) { return (E.Message & 0xF0) == 0x90; });
    const auto Reset = std::find_if(Events.begin(), Events.end(), [](const TMidiEvent& E) { return E.Call == TMidiCall::Reset; });
    ASSERT_NE(NoteOn, Events.end());
    ASSERT_NE(Reset, Events.end());
    const std::vector<double> Found = FindToneEdges(Samples, SinkRate, NoteFrequency(77));
    ASSERT_EQ(Found.size(), 2u) << "one tone, cut short, " << Events.size() << " calls";
    // Both edges are half-amplitude points, half a ramp after their events: the tone lasts
    // from the note on's deadline to the stop.
    ASSERT_TRUE(NoteOn->DueNs);
    const double Sent = (std::chrono::duration<double, std::nano>(Reset->Time.time_since_epoch()).count() - static_cast<double>(*NoteOn->DueNs)) / 1e6;
    EXPECT_NEAR(Found[1] - Found[0], Sent, 1.0);
    EXPECT_LT(PeakDbfs(Samples, SinkRate, Found[1] + RiseMs, 1e9), SilentDbfs) << "after the stop";
}

// The real window (offscreen) with Play pressed at start, ended by SIGTERM as by a desktop's
// log-out: what it played keeps the sequence, and it falls silent with a ramp.
TEST(SoundServer, WindowPlaysOnTimeAndFallsSilentWhenEnded)
{
    TPulseServer Server;
    TSinkRecording Recording(Server);
    TChildProcess Window(VOSSIK_AUTOPLAY_PROGRAM, {}, {"VOSSIK_MIDI_OUTPUT=builtin", "QT_QPA_PLATFORM=offscreen"});
    std::this_thread::sleep_for(2500ms);
    kill(Window.Pid(), SIGTERM);
    EXPECT_EQ(Window.Wait(30s), 128 + SIGTERM) << Window.Errors();
    std::this_thread::sleep_for(200ms);
    const std::vector<std::int16_t> Samples = Recording.Stop();

    const std::vector<double> Found = FindToneEdges(Samples, SinkRate, NoteFrequency(77));
    ASSERT_GE(Found.size(), 8u) << "some tones before the end";
    ASSERT_EQ(Found.size() % 2, 0u) << "the last tone ended";
    EXPECT_LT(PeakDbfs(Samples, SinkRate, Found.back() + RiseMs, 1e9), SilentDbfs) << "after the end";
    // The last tone may have been cut by the end: the ones before it keep the sequence.
    const std::vector<double> Played(Found.begin(), Found.end() - 2);
    std::vector<double> Expected = SequenceEdges(BuildMorseSequence(u"TEST TEST SOS SOS"));
    Expected.resize(Played.size());
    ExpectTheSequence(Samples, Played, Expected);
}

} // namespace
} // namespace vossik::testing
