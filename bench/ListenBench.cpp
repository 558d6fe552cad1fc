// Character error rate of Vossik's Morse-from-sound decoder per condition, beside morse2ascii and multimon-ng
// (MORSE_CW) on the same files, and its decoding speed. The corpus is made here with keying of its own
// (tests/support/SynthesisedMorse: random five-character groups, random pitch 450-950 Hz and sample rate,
// noise filling 300-2800 Hz at the stated SNR, fading, hand-sent timing), plus files written by ebook2cw.
// SNR is key-down tone power (averaged over any fading) over the noise power in that 2500 Hz band.
#include "SoundFileListener.h"
#include "SynthesisedMorse.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace vossik;

namespace {

namespace fs = std::filesystem;

struct TCondition {
    const char* Name;
    TSynthesis Synthesis;
    double TargetPercent;
    // Written by ebook2cw instead of synthesised here.
    bool ByEbook2cw = false;
};

// Files per condition and groups per file: 200 characters, so 1 % is two characters.
constexpr int FilesPerCondition = 4, GroupsPerFile = 10;
constexpr double SampleRates[] = {8000, 11025, 16000, 22050, 44100, 48000};
// Hand-sent timing: each element off its ideal length by a log-normal factor of spread 0.12 (gaps 0.18),
// the speed drifting 12 % up and down over some 40 seconds.
constexpr double HandJitter = 0.12, HandDrift = 0.12;

TSynthesis Make(double Wpm, double SnrDb, double FarnsworthWpm = 0, double Hand = 0, double FadeDb = 0)
{
    TSynthesis S;
    S.Wpm = Wpm;
    S.SnrDb = SnrDb;
    S.FarnsworthWpm = FarnsworthWpm;
    S.HandJitter = Hand;
    S.HandDrift = Hand > 0 ? HandDrift : 0;
    S.FadeDb = FadeDb;
    return S;
}

const double Clean = std::numeric_limits<double>::infinity();

std::vector<TCondition> Conditions()
{
    return {
        {"15 WPM, no noise", Make(15, Clean), 0},
        {"25 WPM, no noise", Make(25, Clean), 0},
        {"40 WPM, no noise", Make(40, Clean), 0},
        {"Farnsworth 25/12, no noise", Make(25, Clean, 12), 0},
        {"20 WPM, 0 dB", Make(20, 0), 1},
        {"20 WPM, -3 dB", Make(20, -3), 2},
        {"20 WPM, -6 dB", Make(20, -6), 3},
        {"20 WPM, -9 dB", Make(20, -9), 10},
        {"35 WPM, 0 dB", Make(35, 0), 2},
        {"35 WPM, -6 dB", Make(35, -6), 8},
        {"hand-sent 20 WPM, +10 dB", Make(20, 10, 0, HandJitter), 3},
        {"hand-sent 20 WPM, 0 dB", Make(20, 0, 0, HandJitter), 6},
        {"fading 12 dB, 20 WPM, +3 dB", Make(20, 3, 0, 0, 12), 5},
        {"ebook2cw 20 WPM", Make(20, Clean), 0, true},
        {"ebook2cw 25/12 Farnsworth", Make(25, Clean, 12), 0, true},
    };
}

std::string Run(const std::string& Command)
{
    std::string Out;
    if (FILE* Pipe = popen(Command.c_str(), "r")) {
        char Buffer[4096];
        for (std::size_t Read; (Read = fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;)
            Out.append(Buffer, Read);
        pclose(Pipe);
    }
    return Out;
}

void WriteWav(const fs::path& File, const std::vector<float>& Samples, int SampleRate)
{
    SF_INFO Info{};
    Info.samplerate = SampleRate;
    Info.channels = 1;
    Info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* Out = sf_open(File.c_str(), SFM_WRITE, &Info);
    if (!Out) {
        std::fprintf(stderr, "Cannot write %s\n", File.c_str());
        std::exit(1);
    }
    sf_writef_float(Out, Samples.data(), static_cast<sf_count_t>(Samples.size()));
    sf_close(Out);
}

// ebook2cw's MP3 of the text, turned into a WAV for the peers (which read only WAV or raw samples).
void Ebook2cw(const fs::path& Folder, const std::string& Text, const TSynthesis& S, int Pitch, const fs::path& Wav)
{
    const fs::path Text_ = Folder / "ebook.txt";
    std::ofstream(Text_) << Text << "\n";
    std::string Command = "cd " + Folder.string() + " && HOME=" + Folder.string() + " ebook2cw -w " +
                          std::to_string(int(S.Wpm)) + " -f " + std::to_string(Pitch) + " -s 11025 -o ebook";
    if (S.FarnsworthWpm > 0)
        Command += " -e " + std::to_string(int(S.FarnsworthWpm));
    Run(Command + " ebook.txt >/dev/null 2>&1");
    SF_INFO Info{};
    SNDFILE* In = sf_open((Folder / "ebook0000.mp3").c_str(), SFM_READ, &Info);
    if (!In) {
        std::fprintf(stderr, "ebook2cw wrote no file\n");
        std::exit(1);
    }
    std::vector<float> Samples(static_cast<std::size_t>(Info.frames) * Info.channels);
    sf_readf_float(In, Samples.data(), Info.frames);
    sf_close(In);
    // 0.5 s of silence first, which morse2ascii needs to find its level.
    Samples.insert(Samples.begin(), std::size_t(Info.samplerate / 2), 0.0f);
    WriteWav(Wav, Samples, Info.samplerate);
    fs::remove(Folder / "ebook0000.mp3");
}

std::u16string Upper(const std::string& Text)
{
    std::u16string Out;
    for (const char C : Text)
        Out += char16_t(std::toupper(static_cast<unsigned char>(C)));
    return Out;
}

std::u16string Morse2ascii(const fs::path& Wav)
{
    return Upper(Run("morse2ascii " + Wav.string() + " 2>/dev/null"));
}

std::u16string Multimon(const fs::path& Wav)
{
    const fs::path Raw = fs::path(Wav).replace_extension(".raw");
    Run("sox " + Wav.string() + " -t raw -e signed -b 16 -c 1 -r 22050 " + Raw.string());
    std::string Out = Run("multimon-ng -q -t raw -a MORSE_CW " + Raw.string() + " 2>/dev/null");
    fs::remove(Raw);
    // Its banner, when it prints one, is no decoded text.
    const std::string Banner = "Enabled demodulators: MORSE_CW";
    if (const auto At = Out.find(Banner); At != std::string::npos)
        Out.erase(At, Banner.size());
    return Upper(Out);
}

double ThreadSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9;
}

} // namespace

int main()
{
    char Template[] = "/tmp/vossik-listen-bench-XXXXXX";
    if (!mkdtemp(Template))
        return 1;
    const fs::path Folder = Template;
    std::printf("%-30s %8s %8s %12s %12s\n", "condition (CER)", "target", "Vossik", "morse2ascii", "multimon-ng");
    double AudioSeconds = 0.0, DecodeSeconds = 0.0;
    bool AllMet = true;
    // LISTEN_BENCH_ONLY=text runs only the conditions whose names hold it; LISTEN_BENCH_SHOW prints each text.
    const char* Only = std::getenv("LISTEN_BENCH_ONLY");
    const std::vector<TCondition> All = Conditions();
    for (std::size_t Index = 0; Index < All.size(); ++Index) {
        const TCondition& Condition = All[Index];
        if (Only && std::string(Condition.Name).find(Only) == std::string::npos)
            continue;
        double Errors[3] = {0, 0, 0}, Sent = 0;
        for (int File = 0; File < FilesPerCondition; ++File) {
            // Each condition has its own seeds, so running some conditions alone reads the same files.
            const auto Seed = static_cast<std::uint32_t>(100 * Index + File + 1);
            std::mt19937 Random(Seed);
            TSynthesis S = Condition.Synthesis;
            S.Seed = Seed;
            S.PitchHz = std::uniform_real_distribution<double>(450.0, 950.0)(Random);
            S.SampleRate = SampleRates[std::uniform_int_distribution<std::size_t>(0, std::size(SampleRates) - 1)(Random)];
            const std::string Text = RandomGroups(GroupsPerFile, Seed);
            const fs::path Wav = Folder / "corpus.wav";
            if (Condition.ByEbook2cw) {
                Ebook2cw(Folder, Text, S, int(S.PitchHz), Wav);
            } else {
                WriteWav(Wav, SynthesiseMorse(Text, S), int(S.SampleRate));
            }
            SF_INFO Info{};
            if (SNDFILE* In = sf_open(Wav.c_str(), SFM_READ, &Info))
                sf_close(In);
            const double Start = ThreadSeconds();
            const THeardMorse Heard = ListenToSoundFile(Wav, {});
            DecodeSeconds += ThreadSeconds() - Start;
            AudioSeconds += double(Info.frames) / Info.samplerate;
            const std::u16string Sent16(Text.begin(), Text.end());
            const double Length = double(Text.size() - GroupsPerFile + 1);
            Sent += Length;
            // A file read worse than not at all (more characters inserted than sent) counts as all wrong.
            Errors[0] += std::min(1.0, CharacterErrorRate(Sent16, Heard.Text)) * Length;
            Errors[1] += std::min(1.0, CharacterErrorRate(Sent16, Morse2ascii(Wav))) * Length;
            Errors[2] += std::min(1.0, CharacterErrorRate(Sent16, Multimon(Wav))) * Length;
            if (std::getenv("LISTEN_BENCH_SHOW")) {
                std::string Ascii;
                for (const char16_t C : Heard.Text)
                    Ascii += C < 128 ? char(C) : '#';
                std::printf("  %.1f Hz at %.0f Hz\n  %s\n  %s\n", S.PitchHz, S.SampleRate, Text.c_str(), Ascii.c_str());
            }
        }
        const double Ours = 100.0 * Errors[0] / Sent, Peer1 = 100.0 * Errors[1] / Sent, Peer2 = 100.0 * Errors[2] / Sent;
        const bool Met = Ours <= Condition.TargetPercent && Ours <= Peer1 && Ours <= Peer2;
        AllMet = AllMet && Met;
        std::printf("%-30s %7.0f%% %7.1f%% %11.1f%% %11.1f%%%s\n", Condition.Name, Condition.TargetPercent, Ours, Peer1,
                    Peer2, Met ? "" : "  (missed)");
        std::fflush(stdout);
    }
    std::printf("Vossik decodes %.0f times faster than real time on one core (%.0f s of audio in %.2f s).\n",
                AudioSeconds / DecodeSeconds, AudioSeconds, DecodeSeconds);
    std::printf("%s\n", AllMet ? "Every target met." : "Some targets missed.");
    fs::remove_all(Folder);
    return 0;
}
