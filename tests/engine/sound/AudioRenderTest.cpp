// Tests of audio files played on FluidSynth's instrument: tones, silence and length read back with libsndfile,
// repeatable renders, and checks that write nothing.
#include "AudioByName.h"
#include "MorseAudio.h"
#include "MorseEngine.h"
#include "ScratchFolderTest.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <set>

#include <sys/resource.h>
#include <unistd.h>

namespace vossik {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t Block = 64;

struct TAudio {
    SF_INFO Info{};
    std::vector<short> Samples; // interleaved
    std::int64_t Frames() const { return Info.frames; }
    int Peak(std::int64_t From, std::int64_t To) const
    {
        int Peak = 0;
        for (std::int64_t I = std::max<std::int64_t>(From, 0) * Info.channels;
             I < std::min(To, Frames()) * Info.channels; ++I)
            Peak = std::max(Peak, std::abs(int(Samples[I])));
        return Peak;
    }
};

TAudio ReadAudio(const fs::path& Path)
{
    TAudio Audio;
    SNDFILE* File = sf_open(Path.c_str(), SFM_READ, &Audio.Info);
    if (!File)
        throw std::runtime_error("libsndfile cannot read " + Path.string() + ": " + sf_strerror(nullptr));
    Audio.Samples.resize(static_cast<std::size_t>(Audio.Info.frames * Audio.Info.channels));
    const sf_count_t Read = sf_readf_short(File, Audio.Samples.data(), Audio.Info.frames);
    sf_close(File);
    if (Read != Audio.Info.frames)
        throw std::runtime_error("short read of " + Path.string());
    return Audio;
}

std::string ReadText(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

void WriteText(const fs::path& Path, const std::string& Text)
{
    std::ofstream(Path, std::ios::binary) << Text;
}

// The frame at which a tick of the sequence falls.
double FrameOf(std::int64_t Tick, const TMorseSequence& Sequence, int SampleRate)
{
    return double(Tick) * Sequence.TempoMicroseconds / MidiPPQ / 1e6 * SampleRate;
}

// The starts and ends of the stretches where the sound is within 20 dB of its peak. The square wave's two
// voices beat, so a stretch ends only once it has stayed below that for 50 ms.
std::vector<std::pair<std::int64_t, std::int64_t>> LoudStretches(const TAudio& Audio)
{
    const int Threshold = Audio.Peak(0, Audio.Frames()) / 10;
    const std::int64_t Quiet = Audio.Info.samplerate / 20;
    std::vector<std::pair<std::int64_t, std::int64_t>> Stretches;
    for (std::int64_t Frame = 0; Frame < Audio.Frames(); ++Frame) {
        if (Audio.Peak(Frame, Frame + 1) <= Threshold)
            continue;
        if (Stretches.empty() || Frame - Stretches.back().second > Quiet)
            Stretches.push_back({Frame, Frame});
        Stretches.back().second = Frame;
    }
    return Stretches;
}

// A slow sequence with gaps inside characters, between them and between words: at 5 WPM a dot is 240 ms,
// longer than the square wave's release takes to fall by 20 dB.
TMorseSequence SlowSequence()
{
    TMorseSequence Sequence = BuildMorseSequence(u"SOS E");
    Sequence.TempoMicroseconds = MorseTempoForWPM(5);
    return Sequence;
}

// Each test gets a fresh folder, so "nothing else was left behind" can be checked by listing it.
class AudioTest : public testing::TScratchFolderTest {
protected:
    void SetUp() override
    {
        TScratchFolderTest::SetUp();
        Settings.Instrument = true;
    }
    TAudioSettings Settings;
};

class AudioFormatTest : public AudioTest, public ::testing::WithParamInterface<const char*> {};

// A FluidSynth note starts with the block after the one in which the player's millisecond clock reaches it.
TEST_P(AudioFormatTest, TonesSoundWhereTheSequencePutsThemWithSilenceBetween)
{
    const TMorseSequence Sequence = SlowSequence();
    const fs::path Target = Dir / (std::string("sos.") + GetParam());
    testing::SaveAudioByName(Target, Sequence, 77, Settings);
    const TAudio Audio = ReadAudio(Target);
    const int Rate = DefaultSampleRate;
    EXPECT_EQ(Audio.Info.samplerate, Rate);
    EXPECT_EQ(Audio.Info.channels, 1);
    EXPECT_EQ(Listing(), std::set<std::string>{Target.filename().string()});

    const auto Stretches = LoudStretches(Audio);
    ASSERT_EQ(Stretches.size(), Sequence.Notes.size());
    const double Late = 2 * Block + Rate / 1000.0;
    for (std::size_t I = 0; I < Stretches.size(); ++I) {
        const TMorseNote& Note = Sequence.Notes[I];
        const double Start = FrameOf(Note.StartTick, Sequence, Rate);
        EXPECT_GE(Stretches[I].first, Start) << "tone " << I;
        EXPECT_LE(Stretches[I].first, Start + Late) << "tone " << I;
        // The tone lasts as long as the note, and its release falls 20 dB within 200 ms.
        const double End = FrameOf(Note.StartTick + Note.DurationTicks, Sequence, Rate);
        EXPECT_GE(Stretches[I].second, End) << "tone " << I;
        EXPECT_LE(Stretches[I].second, End + Late + 0.2 * Rate) << "tone " << I;
    }
    // The gaps between characters and words end in digital silence, as does the file.
    for (std::size_t I = 1; I < Sequence.Notes.size(); ++I) {
        if (Sequence.Notes[I].SourceStart != Sequence.Notes[I - 1].SourceStart) {
            EXPECT_EQ(Audio.Peak(Stretches[I].first - Rate / 10, Stretches[I].first - Block), 0) << "before tone " << I;
        }
    }
    EXPECT_EQ(Audio.Peak(Audio.Frames() - Rate / 10, Audio.Frames()), 0);

    // The track's trailing gap outlasts the release, so the file ends with the track, give or take 50 ms.
    const double TrackEnd = FrameOf(Sequence.TotalTicks, Sequence, Rate);
    EXPECT_GE(Audio.Frames(), TrackEnd);
    EXPECT_LE(Audio.Frames(), TrackEnd + Rate / 20);
}

INSTANTIATE_TEST_SUITE_P(Audio, AudioFormatTest, ::testing::Values("wav", "flac"));

// At 18 WPM the release outlasts the three dots after the last tone: the file takes the whole of it, and no more.
TEST_F(AudioTest, ReleaseTailIsKeptAndTheFileEndsSoonAfter)
{
    const TMorseSequence Sequence = BuildMorseSequence(u"E");
    testing::SaveAudioByName(Dir / "e.wav", Sequence, 77, Settings);
    const TAudio Audio = ReadAudio(Dir / "e.wav");
    std::int64_t LastSound = Audio.Frames() - 1;
    while (LastSound > 0 && Audio.Peak(LastSound, LastSound + 1) == 0)
        --LastSound;
    EXPECT_GT(LastSound, FrameOf(Sequence.TotalTicks, Sequence, DefaultSampleRate));
    EXPECT_LE(Audio.Frames() - LastSound, DefaultSampleRate / 10);
}

// libsndfile turns FluidSynth's float samples into 16 bits for FLAC with another scale than for WAV.
TEST_F(AudioTest, SameRenderTwiceIsIdenticalAndFlacHoldsTheSameSoundAsWav)
{
    const TMorseSequence Sequence = SlowSequence();
    Settings.SampleRate = 22050;
    testing::SaveAudioByName(Dir / "a.wav", Sequence, 77, Settings);
    testing::SaveAudioByName(Dir / "b.wav", Sequence, 77, Settings);
    testing::SaveAudioByName(Dir / "c.flac", Sequence, 77, Settings);
    EXPECT_EQ(ReadText(Dir / "a.wav"), ReadText(Dir / "b.wav"));
    const TAudio Wav = ReadAudio(Dir / "a.wav"), Flac = ReadAudio(Dir / "c.flac");
    ASSERT_EQ(Wav.Samples.size(), Flac.Samples.size());
    int Difference = 0;
    for (std::size_t I = 0; I < Wav.Samples.size(); ++I)
        Difference = std::max(Difference, std::abs(Wav.Samples[I] - Flac.Samples[I]));
    EXPECT_LE(Difference, 1);
}

TEST_F(AudioTest, OggExtensionInAnyCaseGivesOggVorbis)
{
    const TMorseSequence Sequence = BuildMorseSequence(u"E");
    testing::SaveAudioByName(Dir / "e.OGG", Sequence, 77, Settings);
    const TAudio Audio = ReadAudio(Dir / "e.OGG");
    EXPECT_EQ(Audio.Info.format, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    EXPECT_GT(Audio.Frames(), FrameOf(Sequence.TotalTicks, Sequence, DefaultSampleRate));
    EXPECT_GT(Audio.Peak(0, Audio.Frames()), 1000);
}

TEST_F(AudioTest, FormatsComeFromLibsndfile)
{
    const std::vector<std::string> Extensions = AudioFileExtensions();
    EXPECT_TRUE(std::is_sorted(Extensions.begin(), Extensions.end()));
    for (const char* Expected : {"wav", "flac", "ogg", "oga", "opus", "mp3", "aiff"})
        EXPECT_NE(std::find(Extensions.begin(), Extensions.end(), Expected), Extensions.end()) << Expected;
    // Sound Designer II files come with a second file beside them; .mpc is read as Musepack.
    for (const char* Absent : {"sd2", "mpc", "mid", "m1a"})
        EXPECT_EQ(std::find(Extensions.begin(), Extensions.end(), Absent), Extensions.end()) << Absent;
    EXPECT_EQ(AudioFileFormat("mid"), 0);
}

TEST_F(AudioTest, ProgressRisesToOneAndCanStopTheRender)
{
    const TMorseSequence Sequence = SlowSequence();
    std::vector<double> Reports;
    testing::SaveAudioByName(Dir / "sos.wav", Sequence, 77, Settings, [&](double Done) {
        Reports.push_back(Done);
        return true;
    });
    ASSERT_GE(Reports.size(), 3u);
    EXPECT_TRUE(std::is_sorted(Reports.begin(), Reports.end()));
    EXPECT_GT(Reports.front(), 0.0);
    EXPECT_EQ(Reports.back(), 1.0);

    const std::string Old = ReadText(Dir / "sos.wav");
    try {
        testing::SaveAudioByName(Dir / "sos.wav", Sequence, 77, Settings, [](double) { return false; });
        FAIL() << "rendered";
    } catch (const EAudioStopped& Error) {
        EXPECT_EQ(std::string(Error.what()), "Rendering stopped; \"" + (Dir / "sos.wav").string() + "\" was not written.");
    }
    EXPECT_EQ(ReadText(Dir / "sos.wav"), Old);
    EXPECT_EQ(Listing(), std::set<std::string>{"sos.wav"});
}

// A write that stops part-way (a full disk, simulated by a file-size limit) keeps the old file.
TEST_F(AudioTest, InterruptedWriteKeepsTheOldFile)
{
    const fs::path Target = Dir / "sos.flac";
    WriteText(Target, "previous");
    rlimit Old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Old), 0);
    rlimit Small = Old;
    Small.rlim_cur = 20000;
    const auto PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Small), 0);
    std::string Message;
    try {
        testing::SaveAudioByName(Target, SlowSequence(), 77, Settings);
    } catch (const Exception& Error) {
        Message = Error.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, PreviousHandler);
    EXPECT_EQ(Message.rfind("Cannot write file \"" + Target.string() + "\". ", 0), 0u) << Message;
    EXPECT_NE(Message.find("File too large"), std::string::npos) << Message;
    EXPECT_EQ(ReadText(Target), "previous");
    EXPECT_EQ(Listing(), std::set<std::string>{"sos.flac"});
}

// Every check runs before anything is written: the check alone and the save give the same message, and
// the folder keeps exactly its old file.
TEST_F(AudioTest, RejectedRendersWriteNothing)
{
    WriteText(Dir / "old", "previous");
    WriteText(Dir / "text.sf2", "not a SoundFont");
    const auto [MinRate, MaxRate] = AudioSampleRateRange(true);
    ASSERT_EQ(MinRate, 8000);
    ASSERT_GE(MaxRate, 48000);
    ASSERT_LE(MaxRate, 192000);
    const std::string RateMessage =
        "The sample rate must be between 8000 and " + std::to_string(MaxRate) + " Hz for the instrument.";

    TMorseSequence Long; // 5 WPM for the longest interval a MIDI file holds: about 12 days of silence
    Long.TotalTicks = 0x0FFFFFFF;
    Long.TempoMicroseconds = MorseTempoForWPM(5);
    Long.BeatsPerBar = Long.BeatDenominator = 4;

    struct TCase {
        const char* Name;
        std::string Target;
        TMorseSequence Sequence;
        std::int32_t SampleRate;
        fs::path SoundFont;
        int Note;
        std::string Message; // the whole message, or its start when it ends in "..."
    };
    const TMorseSequence Sos = BuildMorseSequence(u"SOS");
    const TCase Cases[] = {
        {"RateTooLow", "sos.wav", Sos, MinRate - 1, {}, 77, RateMessage},
        {"RateTooHigh", "sos.flac", Sos, MaxRate + 1, {}, 77, RateMessage},
        {"MissingSoundFont", "sos.wav", Sos, 44100, "none.sf2", 77,
         "Cannot read the SoundFont \"DIR/none.sf2\". No such file or directory. The Debian packages "
         "timgm6mb-soundfont and fluid-soundfont-gm provide a General MIDI SoundFont."},
        {"NotASoundFont", "sos.wav", Sos, 44100, "text.sf2", 77, "The file \"DIR/text.sf2\" is not a SoundFont."},
        {"FolderAsSoundFont", "sos.wav", Sos, 44100, ".", 77, "The file \"DIR/\" is not a SoundFont."},
        {"KeyOutOfRange", "sos.wav", Sos, 44100, {}, 128, "MIDI note must be between 0 and 127."},
        {"WavTooBig", "long.WAV", Long, 44100, {}, 77, "The audio would take 82.7 GiB, more than a WAV file can hold (4 GiB). Save it as FLAC instead."},
    };
    const auto Expand = [&](std::string Text) {
        for (std::size_t At; (At = Text.find("DIR")) != std::string::npos;)
            Text.replace(At, 3, Dir.string());
        return Text;
    };
    for (const TCase& Case : Cases) {
        TAudioSettings Chosen;
        Chosen.Instrument = true;
        Chosen.SampleRate = Case.SampleRate;
        if (!Case.SoundFont.empty())
            Chosen.SoundFont = Dir / Case.SoundFont;
        const fs::path Target = Dir / Case.Target;
        const std::string Expected = Expand(Case.Message);
        const auto Matches = [&](const std::string& Message) {
            return Expected.ends_with("...") ? Message.starts_with(Expected.substr(0, Expected.size() - 3))
                                             : Message == Expected;
        };
        for (const bool Save : {false, true}) {
            try {
                if (Save)
                    testing::SaveAudioByName(Target, Case.Sequence, static_cast<std::uint8_t>(Case.Note), Chosen);
                else
                    testing::CheckAudioByName(Target, Case.Sequence, static_cast<std::uint8_t>(Case.Note), Chosen);
                ADD_FAILURE() << Case.Name << ": accepted";
            } catch (const Exception& Error) {
                EXPECT_TRUE(Matches(Error.what())) << Case.Name << ": " << Error.what();
            }
            EXPECT_EQ(Listing(), (std::set<std::string>{"old", "text.sf2"})) << Case.Name;
        }
    }
    EXPECT_EQ(ReadText(Dir / "old"), "previous");

    // A format of no audio type is refused, never written as something else.
    EXPECT_THROW(CheckMorseAudio(Dir / "sos.xyz", 0, Sos, 77, Settings), EArgumentException);
    // FLAC has no such limit; a long audio file is only refused as WAV.
    EXPECT_NO_THROW(testing::CheckAudioByName(Dir / "long.flac", Long, 77, Settings));
}

} // namespace
} // namespace vossik
