// Seconds of audio written per CPU second and peak memory of vossik-cli writing the keyed tone to WAV, FLAC,
// OGG and MP3 for 1,000 and 20,000 characters at 18 WPM, and an hour of practice in noise and fading, beside
// ebook2cw (Debian package ebook2cw, installed for this benchmark only) on the same text at the same sample
// rate where it has the format (its -N adds noise, but no fading).
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int SampleRate = 44100;

struct TRun {
    double CpuSeconds = 0;
    long PeakKilobytes = 0;
    bool Ok = false;
};

// Runs the program with its standard output and error on /dev/null; CPU time and peak memory are the child's own.
TRun RunChild(const std::vector<std::string>& Args)
{
    std::vector<char*> Argv;
    for (const std::string& Arg : Args)
        Argv.push_back(const_cast<char*>(Arg.c_str()));
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t Pid;
    TRun Run;
    if (posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ) == 0) {
        int Status = 0;
        rusage Usage{};
        if (wait4(Pid, &Status, 0, &Usage) == Pid) {
            Run.CpuSeconds = double(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
                             double(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
            Run.PeakKilobytes = Usage.ru_maxrss;
            Run.Ok = WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
        }
    }
    posix_spawn_file_actions_destroy(&Actions);
    return Run;
}

// The length of an audio file in seconds, as libsndfile reads it.
double AudioSeconds(const fs::path& Path)
{
    SF_INFO Info{};
    SNDFILE* File = sf_open(Path.c_str(), SFM_READ, &Info);
    if (!File)
        return 0;
    sf_close(File);
    return double(Info.frames) / Info.samplerate;
}

// Five-letter words of letters and digits, as a Morse practice text.
std::string PracticeText(std::size_t Characters)
{
    const std::string Letters = "PARISQUICKBROWNFOX0123456789";
    std::string Text;
    for (std::size_t I = 0; Text.size() < Characters; ++I)
        Text += (I % 6 == 5) ? ' ' : Letters[(I * 7) % Letters.size()];
    return Text;
}

void Report(const char* Program, std::size_t Characters, const char* Type, const TRun& Run, double Seconds)
{
    if (!Run.Ok) {
        std::printf("| %-9s | %6zu | %-4s | failed |\n", Program, Characters, Type);
        return;
    }
    std::printf("| %-9s | %6zu | %-4s | %9.0f | %8.3f | %10.0f | %7.1f |\n", Program, Characters, Type, Seconds,
                Run.CpuSeconds, Seconds / std::max(Run.CpuSeconds, 1e-3), double(Run.PeakKilobytes) / 1024);
}

} // namespace

int main()
{
    char Template[] = "/tmp/vossik-tone-bench-XXXXXX";
    if (!mkdtemp(Template))
        return 1;
    const fs::path Dir = Template;
    const bool HaveEbook2cw = std::system("command -v ebook2cw >/dev/null 2>&1") == 0;
    std::printf("| program   |  chars | type | audio s   | CPU s    | audio s/CPU s | peak MB |\n");
    std::printf("|-----------|--------|------|-----------|----------|---------------|---------|\n");
    for (const std::size_t Characters : {std::size_t(1000), std::size_t(20000)}) {
        const fs::path Text = Dir / ("text" + std::to_string(Characters) + ".txt");
        std::ofstream(Text) << PracticeText(Characters);
        for (const char* Type : {"wav", "flac", "ogg", "mp3"}) {
            const fs::path Out = Dir / (std::string("vossik.") + Type);
            const TRun Run = RunChild({VOSSIK_CLI_PROGRAM, "--wpm", "18", "--sample-rate", std::to_string(SampleRate),
                                       "-i", Text.string(), "-o", Out.string()});
            Report("vossik", Characters, Type, Run, AudioSeconds(Out));
        }
        if (!HaveEbook2cw)
            continue;
        // ebook2cw writes MP3, or OGG with -O, to <name>0000.<type>; rise and fall are in samples (5 ms here),
        // at the same pitch as vossik-cli's default F5.
        for (const char* Type : {"ogg", "mp3"}) {
            const std::string Base = (Dir / (std::string("ebook-") + Type)).string();
            std::vector<std::string> Args = {"ebook2cw", "-w", "18", "-f", "698", "-R", "220", "-F", "220", "-s",
                                             std::to_string(SampleRate), "-c", "NOCHAPTERSEPARATOR", "-o", Base};
            if (std::string(Type) == "ogg")
                Args.push_back("-O");
            Args.push_back(Text.string());
            const TRun Run = RunChild(Args);
            Report("ebook2cw", Characters, Type, Run, AudioSeconds(Base + "0000." + Type));
        }
    }
    // An hour of Koch groups at 20 WPM, at an SNR of 3 dB with 10 dB of fading.
    const fs::path Key = Dir / "hour.txt";
    if (!RunChild({VOSSIK_CLI_PROGRAM, "--koch", "40", "--minutes", "60", "--wpm", "20", "--seed", "1", "-o", Key.string()}).Ok) {
        std::printf("vossik-cli could not write the practice text\n");
        return 1;
    }
    const std::size_t KeyCharacters = static_cast<std::size_t>(fs::file_size(Key));
    std::printf("\nAn hour of practice: --snr 3 --qsb 10 (ebook2cw: -N 3)\n\n");
    std::printf("| program   |  chars | type | audio s   | CPU s    | audio s/CPU s | peak MB |\n");
    std::printf("|-----------|--------|------|-----------|----------|---------------|---------|\n");
    for (const char* Type : {"flac", "ogg", "mp3"}) {
        const fs::path Out = Dir / (std::string("hour.") + Type);
        const TRun Run = RunChild({VOSSIK_CLI_PROGRAM, "--wpm", "20", "--snr", "3", "--qsb", "10", "--sample-rate",
                                   std::to_string(SampleRate), "-i", Key.string(), "-o", Out.string()});
        Report("vossik", KeyCharacters, Type, Run, AudioSeconds(Out));
        fs::remove(Out);
    }
    if (HaveEbook2cw) {
        for (const char* Type : {"ogg", "mp3"}) {
            const std::string Base = (Dir / (std::string("hour-ebook-") + Type)).string();
            std::vector<std::string> Args = {"ebook2cw", "-w", "20", "-f", "698", "-R", "220", "-F", "220", "-N", "3",
                                             "-s", std::to_string(SampleRate), "-c", "NOCHAPTERSEPARATOR", "-o", Base};
            if (std::string(Type) == "ogg")
                Args.push_back("-O");
            Args.push_back(Key.string());
            const TRun Run = RunChild(Args);
            Report("ebook2cw", KeyCharacters, Type, Run, AudioSeconds(Base + "0000." + Type));
        }
    }
    fs::remove_all(Dir);
    return 0;
}
