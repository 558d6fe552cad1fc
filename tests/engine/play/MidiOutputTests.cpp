// The MIDI outputs: the choice by name or VOSSIK_MIDI_OUTPUT, their error texts, and a real MIDI port through JACK.
#include "JackMidiPort.h"
#include "PlayerTestKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace vossik::testing {
namespace {

using namespace std::chrono_literals;

// Sets an environment variable for one test and puts the old value back.
class TScopedEnv {
public:
    TScopedEnv(const char* Name, const char* Value) : FName(Name)
    {
        if (const char* Old = std::getenv(Name))
            FOld = Old;
        Value ? setenv(Name, Value, 1) : unsetenv(Name);
    }
    ~TScopedEnv() { FOld ? setenv(FName, FOld->c_str(), 1) : unsetenv(FName); }

private:
    const char* FName;
    std::optional<std::string> FOld;
};

std::string OpenError(TMidiOutput& Output)
{
    const std::uint32_t Code = Output.Open();
    return Code == 0 ? "opened" : Output.DescribeError(Code).value_or("no text");
}

TEST(MidiOutputChoice, UnknownNameListsTheOutputsAndHowToChooseOne)
{
    ASSERT_EQ(ListMidiOutputs(), (std::vector<std::string>{"builtin", "gm"})) << "the texts below expect only the built-in outputs";
    {
        const TScopedEnv Env("VOSSIK_MIDI_OUTPUT", nullptr);
        EXPECT_EQ(OpenError(*CreateMidiOutput("no-such-synth")),
                  "No MIDI output matches \"no-such-synth\". Outputs found: \"builtin\", \"gm\". Name one of them (part of its "
                  "name is enough), or start the synthesizer you meant.")
            << "named by the caller";
    }
    const TScopedEnv Env("VOSSIK_MIDI_OUTPUT", "no-such-synth");
    // The window has no place to type a name: the text says where the name came from.
    const std::string Expected = "No MIDI output matches \"no-such-synth\" (the value of VOSSIK_MIDI_OUTPUT). Outputs "
                                 "found: \"builtin\", \"gm\". Set VOSSIK_MIDI_OUTPUT to one of them (part of its name is "
                                 "enough), or start the synthesizer you meant.";
    EXPECT_EQ(OpenError(*CreateMidiOutput()), Expected) << "named by the environment";

    TMorsePlayer Player(SingleE(), TestKey);
    Player.Start();
    Player.WaitFor();
    EXPECT_EQ(Player.ErrorText(), Expected) << "the player's default output reads the environment when it opens";
}

TEST(MidiOutputChoice, BuiltinOutputsReportAnAudioDriverTheyLack)
{
    EXPECT_EQ(OpenError(*CreateKeyedToneOutput({}, "no-such-driver")),
              "The built-in output could not play through the audio output (Couldn't find the requested audio "
              "driver 'no-such-driver'). Check that a sound device or sound server is available, or connect a MIDI "
              "synthesizer.");
    EXPECT_EQ(OpenError(*CreateBuiltinSynthOutput("no-such-driver")),
              "The built-in synthesizer could not play through the audio output (Couldn't find the requested audio "
              "driver 'no-such-driver'). Check that a sound device or sound server is available, or connect a MIDI "
              "synthesizer.");
}

TEST(MidiOutputChoice, ListIncludesTheToneAndTheGeneralMidiInstrument)
{
    const auto Names = ListMidiOutputs();
    EXPECT_NE(std::find(Names.begin(), Names.end(), "builtin"), Names.end());
    EXPECT_NE(std::find(Names.begin(), Names.end(), "gm"), Names.end());
}

// The port gets the program change, the note, and All Notes Off on every channel before it is closed.
TEST_F(JackMidiPort, PlayerSendsToThePortNamed)
{
    TMorsePlayer Player(SingleE(), TestKey, CreateMidiOutput("vossiktestsynth"));
    Player.Start();
    Player.WaitFor();
    ASSERT_EQ(Player.ErrorText(), "");
    std::vector<std::vector<unsigned char>> Expected = {{0xC0, 80}, {0x90, TestKey, 100}, {0x80, TestKey, 0}};
    for (unsigned char Channel = 0; Channel < 16; ++Channel)
        Expected.push_back({static_cast<unsigned char>(0xB0 | Channel), 123, 0});
    for (int Try = 0; Try < 100 && Received().size() < Expected.size(); ++Try)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(Received(), Expected);
}

// The keyed tone's sound (its settings, its band) is the built-in output's own: the default output, a MIDI
// port here, and gm refuse it, naming themselves, and nothing reaches the port.
TEST_F(JackMidiPort, OutputsWithTheirOwnSoundRefuseTheKeyedTone)
{
    const TScopedEnv Env("VOSSIK_MIDI_OUTPUT", nullptr);
    TLiveSound Sound;
    Sound.Band.SnrDb = 6;
    const std::string Refused = "The tone's frequency, rise time and volume and the band's noise, fading and other stations "
                                "apply to the built-in output (\"builtin\") only; \"";
    EXPECT_THAT(OpenError(*CreateMidiOutput({}, Sound)),
                ::testing::AllOf(::testing::StartsWith(Refused), ::testing::HasSubstr("VossikTestSynth"),
                                 ::testing::EndsWith("\" plays its own sound.")));
    EXPECT_EQ(OpenError(*CreateMidiOutput("gm", Sound)), Refused + "gm\" plays its own sound.");
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(Received().empty());
}

// A whole word through the port: every message arrives in order, soon after the player sent it
// at its deadline.
TEST_F(JackMidiPort, EveryMessageOfAWordArrivesInOrderNearItsDeadline)
{
    const TMorseSequence Sequence = BuildMorseSequence(u"SOS");
    auto Recording = std::make_shared<TMidiRecording>();
    {
        TMorsePlayer Player(Sequence, TestKey, std::make_unique<TRecordingMidiOutput>(Recording, CreateMidiOutput("vossiktestsynth")));
        Player.Start();
        Player.WaitFor();
        ASSERT_EQ(Player.ErrorText(), "");
    }
    std::vector<TMidiEvent> Sent;
    for (const TMidiEvent& Event : Recording->Events())
        if (Event.Call == TMidiCall::Send)
            Sent.push_back(Event);
    ASSERT_EQ(Sent.size(), 1 + 2 * Sequence.Notes.size());
    const std::size_t Expected = Sent.size() + 16; // and All Notes Off on every channel
    for (int Try = 0; Try < 100 && Received().size() < Expected; ++Try)
        std::this_thread::sleep_for(20ms);

    const auto Messages = Received();
    const auto Times = Arrivals();
    ASSERT_EQ(Messages.size(), Expected);
    std::size_t Timed = 0;
    for (std::size_t I = 0; I < Sent.size(); ++I) {
        const std::uint32_t M = Sent[I].Message;
        std::vector<unsigned char> Bytes{static_cast<unsigned char>(M), static_cast<unsigned char>(M >> 8)};
        if ((M & 0xF0) != 0xC0)
            Bytes.push_back(static_cast<unsigned char>(M >> 16));
        EXPECT_EQ(Messages[I], Bytes) << "message " << I;
        // The notes have deadlines. What is sent before the new JACK client has run its first
        // cycle waits for it (under a sanitizer on a loaded machine that can take half a second,
        // past the first notes), so only messages sent once the port has delivered are timed. A
        // JACK period is 5.8 ms; the rest of the margin is for a loaded machine.
        if (Sent[I].Time > Times[0]) {
            EXPECT_LT(Times[I] - Sent[I].Time, 150ms) << "message " << I;
            ++Timed;
        }
    }
    EXPECT_GT(Timed, Sent.size() / 2);
}

} // namespace
} // namespace vossik::testing
