// The built-in synthesizer for real: a short text played through FluidSynth into a file, and its tones found in the audio.
#include "FluidSynthLibrary.h"
#include "PlayerTestKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vossik::testing {
namespace {

// C3: below the pitches where the SoundFont's square wave beats, so a tone's level stays
// steady until its release.
constexpr std::uint8_t SteadyKey = 48;
constexpr double SampleRate = 44100;
// FluidSynth's default audio period: 64 frames.
constexpr double DriverPeriodMs = 64 / SampleRate * 1000;
constexpr double ToleranceMs = 4 + DriverPeriodMs;

// The left channel of a 16-bit PCM WAV file, as absolute sample values.
std::vector<int> ReadLeftChannel(const std::filesystem::path& Path)
{
    std::ifstream File(Path, std::ios::binary);
    const std::vector<char> Bytes{std::istreambuf_iterator<char>(File), {}};
    const auto U16 = [&](std::size_t At) { return std::uint16_t(std::uint8_t(Bytes[At]) | std::uint8_t(Bytes[At + 1]) << 8); };
    const auto U32 = [&](std::size_t At) { return std::uint32_t(U16(At) | U16(At + 2) << 16); };
    std::size_t Channels = 0;
    for (std::size_t At = 12; At + 8 <= Bytes.size(); At += 8 + U32(At + 4) + (U32(At + 4) & 1)) {
        if (std::memcmp(&Bytes[At], "fmt ", 4) == 0) {
            EXPECT_EQ(U16(At + 8), 1) << "PCM";
            EXPECT_EQ(U32(At + 12), SampleRate);
            EXPECT_EQ(U16(At + 22), 16);
            Channels = U16(At + 10);
        } else if (std::memcmp(&Bytes[At], "data", 4) == 0 && Channels > 0) {
            std::vector<int> Left;
            const std::size_t End = std::min<std::size_t>(Bytes.size(), At + 8 + U32(At + 4));
            for (std::size_t Sample = At + 8; Sample + 2 <= End; Sample += 2 * Channels)
                Left.push_back(std::abs(std::int16_t(U16(Sample))));
            return Left;
        }
    }
    ADD_FAILURE() << "no PCM data in " << Path;
    return {};
}

struct TTone {
    double StartMs, EndMs;
};

// A tone starts where the signal first exceeds 30% of the loudest sample after quiet, and
// ends where the next waveform period is 10% quieter than the last one (the release).
std::vector<TTone> FindTones(const std::vector<int>& Samples)
{
    const auto Period = static_cast<std::ptrdiff_t>(SampleRate / 130.81) + 1; // C3's period
    const auto Peak = [&](std::ptrdiff_t From, std::ptrdiff_t To) {
        return *std::max_element(Samples.begin() + std::max<std::ptrdiff_t>(From, 0), Samples.begin() + To);
    };
    const int Loudest = *std::max_element(Samples.begin(), Samples.end());
    const auto Ms = [](std::ptrdiff_t Index) { return Index / SampleRate * 1000; };
    enum { Quiet, Sounding, Releasing } State = Quiet;
    std::vector<TTone> Tones;
    std::ptrdiff_t Start = 0;
    for (std::ptrdiff_t I = Period; I + Period < std::ssize(Samples); ++I) {
        if (State == Quiet && Samples[I] > 0.3 * Loudest) {
            Start = I;
            State = Sounding;
            I += Period;
        } else if (State == Sounding && Peak(I, I + Period) < 0.9 * Peak(I - Period + 1, I + 1)) {
            Tones.push_back({Ms(Start), Ms(I)});
            State = Releasing;
        } else if (State == Releasing && Peak(I - Period + 1, I + 1) < 0.25 * Loudest) {
            State = Quiet;
        }
    }
    return Tones;
}

TEST(BuiltinSynth, PlaysTheTonesWhereTheyWereSent)
{
    const auto AudioFile = std::filesystem::path(::testing::TempDir()) / "vossik-builtin-synth.wav";
    const auto Recording = std::make_shared<TMidiRecording>();
    {
        TMorsePlayer Player(BuildMorseSequence(u"TEST"), SteadyKey,
                            std::make_unique<TRecordingMidiOutput>(Recording, CreateBuiltinSynthOutput("file", AudioFile)));
        Player.Start();
        Player.WaitFor();
        ASSERT_EQ(Player.ErrorText(), "");
    }
    const auto Samples = ReadLeftChannel(AudioFile);
    std::filesystem::remove(AudioFile);

    std::vector<std::chrono::steady_clock::time_point> Ons, Offs;
    for (const auto& Event : Recording->Events())
        if (Event.Call == TMidiCall::Send && (Event.Message & 0xF0) != 0xC0)
            ((Event.Message & 0xF0) == 0x90 ? Ons : Offs).push_back(Event.Time);
    ASSERT_EQ(Ons.size(), 6u) << "T E S T: a dash, a dot, three dots, a dash";
    ASSERT_EQ(Offs.size(), Ons.size());

    // The file starts when the synthesizer does, so times are compared from the first tone.
    const auto Tones = FindTones(Samples);
    ASSERT_EQ(Tones.size(), Ons.size());
    for (std::size_t I = 0; I < Tones.size(); ++I) {
        EXPECT_NEAR(Tones[I].StartMs - Tones[0].StartMs, MsBetween(Ons[0], Ons[I]), ToleranceMs) << "onset of tone " << I;
        EXPECT_NEAR(Tones[I].EndMs - Tones[I].StartMs, MsBetween(Ons[I], Offs[I]), ToleranceMs) << "length of tone " << I;
    }
}

// FluidSynth is opened when the synthesizer is first used; a library that is missing or is not
// FluidSynth gives a message that names the package to install.
TEST(BuiltinSynth, LoadsFluidSynthOrSaysWhichPackageIsMissing)
{
    using namespace ::testing;
    const struct {
        const char* FileName;
        const char* Reason; // what the system said, inside the message; none for FluidSynth itself
    } Cases[] = {
        {FluidSynthFileName, nullptr},
        {"libvossik-missing.so.3", "libvossik-missing.so.3: cannot open shared object file: No such file or directory"},
        {"libm.so.6", "libm.so.6: undefined symbol: fluid_set_log_function"},
    };
    for (const auto& Case : Cases) {
        const TFluidSynthLoad Load = OpenFluidSynth(Case.FileName);
        EXPECT_EQ(Load.Library.has_value(), !Case.Reason) << Case.FileName;
        if (Case.Reason)
            EXPECT_THAT(Load.Error, AllOf(StartsWith("The built-in synthesizer could not load FluidSynth ("), HasSubstr(Case.Reason),
                                          EndsWith("). Install the package libfluidsynth3, or connect a MIDI synthesizer.")));
        else
            EXPECT_EQ(Load.Error, "");
    }
}

} // namespace
} // namespace vossik::testing
