// vossik-cli reading Morse from sound: audio files it wrote itself (MP3, and a stereo file made from its WAV)
// decoded back, a file with no Morse, and --listen on the default source of a private PulseAudio server.
#include "ChildProcess.h"
#include "CliApp.h"
#include "PulseServer.h"
#include "ScratchFolderTest.h"
#include "ShellCommand.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace vossik::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct TRun {
    int Status;
    std::string Out, Err;
};

TRun Cli(std::vector<std::string> Args)
{
    Args.insert(Args.begin(), "vossik-cli");
    std::vector<const char*> Argv;
    for (const std::string& Arg : Args)
        Argv.push_back(Arg.c_str());
    std::istringstream In;
    std::ostringstream Out, Err;
    const int Status = RunCli(static_cast<int>(Argv.size()), Argv.data(), In, Out, Err, {});
    return {Status, Out.str(), Err.str()};
}

std::vector<float> ReadSound(const fs::path& File, SF_INFO& Info)
{
    SNDFILE* In = sf_open(File.c_str(), SFM_READ, &Info);
    EXPECT_NE(In, nullptr) << File;
    std::vector<float> Samples(static_cast<std::size_t>(Info.frames * Info.channels));
    if (In) {
        sf_readf_float(In, Samples.data(), Info.frames);
        sf_close(In);
    }
    return Samples;
}

void WriteSound(const fs::path& File, const std::vector<float>& Samples, int Channels, int Rate)
{
    SF_INFO Info{};
    Info.samplerate = Rate;
    Info.channels = Channels;
    Info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* Out = sf_open(File.c_str(), SFM_WRITE, &Info);
    ASSERT_NE(Out, nullptr) << File;
    sf_writef_float(Out, Samples.data(), static_cast<sf_count_t>(Samples.size() / static_cast<std::size_t>(Channels)));
    sf_close(Out);
}

class ListenCli : public TScratchFolderTest {};

TEST_F(ListenCli, DecodesTheAudioFilesItWritesAndSaysWhenNoMorseIsHeard)
{
    const std::string Text = "CQ CQ DE PA3XYZ K";
    const fs::path Mp3 = Dir / "cq.mp3", Wav = Dir / "cq.wav", Stereo = Dir / "stereo.wav", Silence = Dir / "silence.flac";
    ASSERT_EQ(Cli({"--wpm", "22", "-o", Mp3.string(), Text}).Status, 0);
    ASSERT_EQ(Cli({"--wpm", "28", "--tone", "640", "--sample-rate", "22050", "-o", Wav.string(), Text}).Status, 0);
    // Stereo: the code on the left channel, a quieter copy a little later on the right, mixed by the reader.
    SF_INFO Info{};
    const std::vector<float> Mono = ReadSound(Wav, Info);
    std::vector<float> Both(Mono.size() * 2);
    for (std::size_t I = 0; I < Mono.size(); ++I) {
        Both[2 * I] = Mono[I];
        Both[2 * I + 1] = I >= 20 ? 0.3f * Mono[I - 20] : 0.0f;
    }
    WriteSound(Stereo, Both, 2, Info.samplerate);
    WriteSound(Silence, std::vector<float>(8000 * 5, 0.0f), 1, 8000);

    for (const fs::path& File : {Mp3, Stereo}) {
        const TRun Run = Cli({"--decode", "-i", File.string()});
        EXPECT_EQ(Run.Status, 0) << File << Run.Err;
        EXPECT_EQ(Run.Out, Text + "\n") << File;
        EXPECT_EQ(Run.Err, "") << File;
    }
    const TRun Quiet = Cli({"--decode", "-i", Silence.string()});
    EXPECT_EQ(Quiet.Status, 1);
    EXPECT_EQ(Quiet.Out, "");
    EXPECT_EQ(Quiet.Err, "No Morse code was heard in \"" + Silence.string() + "\".\n");
    // A damaged file with an audio extension is refused with libsndfile's reason, not read as Morse code text.
    std::ofstream(Dir / "broken.wav") << "not audio";
    const TRun Broken = Cli({"--decode", "-i", (Dir / "broken.wav").string()});
    EXPECT_EQ(Broken.Status, 1);
    EXPECT_TRUE(Broken.Err.starts_with("Cannot read audio file \"" + (Dir / "broken.wav").string() + "\".")) << Broken.Err;
    // --pitch goes with sound only, in its range.
    EXPECT_EQ(Cli({"--decode", "--pitch", "700", "... ---"}).Status, 1);
    EXPECT_EQ(Cli({"--decode", "--pitch", "50", "-i", Mp3.string()}).Err, "--pitch must be between 100 and 4000 Hz.\n");
    EXPECT_EQ(Cli({"--pitch", "700", "SOS"}).Status, 2);
}

// --listen on the server's default source, the monitor of its null sink, while a clip plays into the sink:
// the text is printed as it is heard, and SIGINT ends the program at once, by that signal.
TEST_F(ListenCli, ListensToTheDefaultSourceUntilInterrupted)
{
    const std::string Text = "PARIS PARIS CQ";
    const fs::path Clip = Dir / "clip.wav";
    ASSERT_EQ(Cli({"--wpm", "35", "--sample-rate", "48000", "-o", Clip.string(), Text}).Status, 0);
    // Half a second of silence first, as a recording has: the sink may round off a tone at a stream's start.
    SF_INFO Info{};
    std::vector<float> Samples = ReadSound(Clip, Info);
    Samples.insert(Samples.begin(), std::size_t(Info.samplerate / 2), 0.0f);
    WriteSound(Clip, Samples, 1, Info.samplerate);
    TPulseServer Server;
    ASSERT_EQ(Shell("pactl set-default-source vossik_null.monitor").second, 0);
    TChildProcess Listener(VOSSIK_CLI_PROGRAM, {"--listen"});
    // An idle null sink renders in 2 s blocks: let the recording get going before the clip starts.
    std::this_thread::sleep_for(2500ms);
    ASSERT_EQ(Shell("paplay " + Clip.string()).second, 0);
    std::this_thread::sleep_for(1500ms);
    ASSERT_EQ(::kill(Listener.Pid(), SIGINT), 0);
    EXPECT_EQ(Listener.Wait(5s), 128 + SIGINT) << Listener.Errors();
    EXPECT_EQ(Listener.ReadOutput(), Text + "\n");
    EXPECT_EQ(Listener.Errors(), "");
}

} // namespace
} // namespace vossik::testing
