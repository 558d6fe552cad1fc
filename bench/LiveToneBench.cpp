// The built-in output through a private PulseAudio and a private PipeWire: how late its tone edges are, idle and with every core busy, how long after its deadline a tone is heard, the window's highlight against the sound, stop to silence and start to first tone.
#include "ChildProcess.h"
#include "KeyedToneOutput.h"
#include "MorseEngine.h"
#include "PulseServer.h"
#include "RecordingMidiOutput.h"
#include "ToneEdges.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace vossik;
using namespace vossik::testing;
using namespace std::chrono_literals;

namespace {

constexpr std::uint8_t Note = 77;

// Busy loops on every core, at normal priority, for as long as the object lives.
class TBusyCores {
public:
    TBusyCores()
    {
        for (unsigned I = 0; I < std::max(1u, std::thread::hardware_concurrency()); ++I)
            FThreads.emplace_back([this] {
                volatile std::uint64_t Spin = 0;
                while (!FStop.load(std::memory_order_relaxed))
                    Spin = Spin + 1;
            });
    }
    ~TBusyCores()
    {
        FStop = true;
        for (std::thread& Thread : FThreads)
            Thread.join();
    }

private:
    std::atomic<bool> FStop{false};
    std::vector<std::thread> FThreads;
};

double Percentile(std::vector<double> Values, double P)
{
    std::sort(Values.begin(), Values.end());
    return Values[std::min(Values.size() - 1, static_cast<std::size_t>(P * static_cast<double>(Values.size())))];
}

// Plays Text through the named output into the server's null sink, with every core busy
// while it plays if Busy, and prints the edges' errors.
void MeasureEdges(const TPulseServer& Server, const char* Label, const std::string& OutputName, const std::u16string& Text, bool Busy)
{
    const TMorseSequence Sequence = BuildMorseSequence(Text);
    const auto Calls = std::make_shared<TMidiRecording>();
    std::optional<TBusyCores> Load;
    if (Busy)
        Load.emplace();
    TSinkRecording Recording(Server);
    {
        TMorsePlayer Player(Sequence, Note, std::make_unique<TRecordingMidiOutput>(Calls, CreateMidiOutput(OutputName)));
        Player.Start();
        Player.WaitFor();
        if (!Player.ErrorText().empty()) {
            std::printf("%s: %s\n", Label, Player.ErrorText().c_str());
            return;
        }
    }
    Load.reset();
    std::this_thread::sleep_for(500ms);
    const auto Samples = Recording.Stop();
    const auto Found = FindToneEdges(Samples, SinkRate, NoteFrequency(Note));
    const auto Expected = SequenceEdges(Sequence);
    if (Found.size() != Expected.size()) {
        std::printf("%s: %zu edges heard, %zu played: the stream broke", Label, Found.size(), Expected.size());
        for (std::size_t I = 0; I < std::min(Found.size(), Expected.size()); ++I)
            if (const double Off = (Found[I] - Found[0]) - (Expected[I] - Expected[0]); std::abs(Off) > 1) {
                std::printf(" at edge %zu (%+.1f ms)", I, Off);
                break;
            }
        std::printf("\n");
        return;
    }
    std::vector<double> Lateness = EdgeErrors(Found, Expected), Magnitude;
    // With VOSSIK_BENCH_EDGES set, every edge's place and lateness goes to standard error.
    if (std::getenv("VOSSIK_BENCH_EDGES"))
        for (std::size_t I = 0; I < Found.size(); ++I)
            std::fprintf(stderr, "%s %zu %.3f %+.3f\n", Label, I, Expected[I], Lateness[I]);
    for (const double Error : Lateness)
        Magnitude.push_back(std::abs(Error));
    std::printf("%-28s %4zu edges  lateness ms: median %+.3f  p1 %+.3f  p99 %+.3f  max %+.3f  |p99| %.3f\n", Label, Found.size(),
                Percentile(Lateness, 0.5), Percentile(Lateness, 0.01), Percentile(Lateness, 0.99),
                *std::max_element(Lateness.begin(), Lateness.end()), Percentile(Magnitude, 0.99));
    // The player's own punctuality, which the tone does not depend on (notes carry their
    // deadlines), and the sink's clock against the monotonic one.
    std::vector<double> Woke;
    for (const TMidiEvent& Call : Calls->Events())
        if (Call.DueNs)
            Woke.push_back((std::chrono::duration<double, std::nano>(Call.Time.time_since_epoch()).count() - static_cast<double>(*Call.DueNs)) / 1e6);
    const double ClockPpm = ((Found.back() - Found.front()) / (Expected.back() - Expected.front()) - 1) * 1e6;
    // From the first note's due time to the start of its rising edge, on the monotonic clock.
    const double FirstDueMs = static_cast<double>(Calls->Events()[2].DueNs.value_or(0)) / 1e6;
    std::printf("%-28s player woke late ms: median %.3f  p99 %.3f  max %.3f   sink clock %+.0f ppm   deadline to sound %.1f ms\n", "",
                Percentile(Woke, 0.5), Percentile(Woke, 0.99), *std::max_element(Woke.begin(), Woke.end()), ClockPpm,
                static_cast<double>(Recording.FirstSampleNs(Found.front(), Found.back())) / 1e6 + Found.front() - 2.5 - FirstDueMs);
}

double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What a run of a program heard: the start of its first tone, when it fell silent, the times of
// the signal and of the exit, on the monotonic clock in ms.
struct TRun {
    std::vector<double> ToneStarts;
    double Silent = 0, Signalled = 0, Exited = 0;
};

TRun Record(TSinkRecording& Recording, double Signalled, double Exited)
{
    std::this_thread::sleep_for(200ms);
    const auto Samples = Recording.Stop();
    const auto Found = FindToneEdges(Samples, SinkRate, NoteFrequency(Note));
    // Timed by the reads while the tone played.
    const double Start = static_cast<double>(Found.empty() ? Recording.FirstSampleNs() : Recording.FirstSampleNs(Found.front(), Found.back())) / 1e6;
    TRun Run{{}, Found.empty() ? Start : Start + Found.back() + 2.5, Signalled, Exited};
    for (std::size_t I = 0; I < Found.size(); I += 2)
        Run.ToneStarts.push_back(Start + Found[I] - 2.5);
    return Run;
}

void PrintFigures(const char* Label, const std::vector<double>& Ms)
{
    if (Ms.empty())
        return;
    std::printf("%-28s %-34s median %6.1f  p95 %6.1f  max %6.1f ms  (%zu)\n", "", Label, Percentile(Ms, 0.5), Percentile(Ms, 0.95),
                *std::max_element(Ms.begin(), Ms.end()), Ms.size());
}

// The window (offscreen) Runs times: Play clicked 300 ms after it shows, SIGTERM after 2.6 s.
void MeasureWindow(const TPulseServer& Server, int Runs)
{
    std::vector<double> Offsets, Start, Stop, Exit;
    const auto Log = Server.Folder() / "highlight.log";
    for (int I = 0; I < Runs; ++I) {
        TSinkRecording Recording(Server);
        TChildProcess Window(VOSSIK_AUTOPLAY_PROGRAM, {},
                             {"VOSSIK_MIDI_OUTPUT=builtin", "QT_QPA_PLATFORM=offscreen", "VOSSIK_HIGHLIGHT_LOG=" + Log.string(),
                              "VOSSIK_CLICK_AFTER_MS=300"});
        std::this_thread::sleep_for(2600ms);
        const double Signalled = NowMs();
        kill(Window.Pid(), SIGTERM);
        Window.Wait(30s);
        const TRun Run = Record(Recording, Signalled, NowMs());
        std::ifstream In(Log);
        double Click = 0;
        bool On = false;
        std::size_t Tone = 0;
        for (std::string What; In >> What;) {
            long long Ns, Length;
            In >> Ns >> Length;
            const double At = static_cast<double>(Ns) / 1e6;
            if (What == "click")
                Click = At;
            else if ((Length > 0) != On && (On = Length > 0) && Tone < Run.ToneStarts.size())
                Offsets.push_back(At - Run.ToneStarts[Tone++]);
        }
        if (!Run.ToneStarts.empty() && Click > 0)
            Start.push_back(Run.ToneStarts.front() - Click);
        Stop.push_back(std::max(0.0, Run.Silent - Run.Signalled));
        Exit.push_back(Run.Exited - std::max(Run.Silent, Run.Signalled));
    }
    std::printf("%-28s\n", "window");
    PrintFigures("highlight after its tone", Offsets);
    PrintFigures("click on Play to first tone", Start);
    PrintFigures("SIGTERM to silence", Stop);
    PrintFigures("last sound or SIGTERM to exit", Exit);
}

// vossik-cli --play Runs times, on the default output, SIGINT 1.2 s after launch.
void MeasureCommandLine(const TPulseServer& Server, int Runs)
{
    std::vector<double> Start, Stop, Exit;
    for (int I = 0; I < Runs; ++I) {
        TSinkRecording Recording(Server);
        const double Launched = NowMs();
        TChildProcess Cli(VOSSIK_CLI_PROGRAM, {"--play", "TTTTTTTTTT"}, {"VOSSIK_MIDI_OUTPUT"});
        std::this_thread::sleep_for(1200ms);
        const double Signalled = NowMs();
        kill(Cli.Pid(), SIGINT);
        Cli.Wait(30s);
        const TRun Run = Record(Recording, Signalled, NowMs());
        if (!Run.ToneStarts.empty())
            Start.push_back(Run.ToneStarts.front() - Launched);
        Stop.push_back(std::max(0.0, Run.Silent - Run.Signalled));
        Exit.push_back(Run.Exited - std::max(Run.Silent, Run.Signalled));
    }
    std::printf("%-28s\n", "vossik-cli --play");
    PrintFigures("launch to first tone", Start);
    PrintFigures("SIGINT to silence", Stop);
    PrintFigures("last sound or SIGINT to exit", Exit);
}

} // namespace

int main(int Argc, char** Argv)
{
    // 5 times PARIS (some 140 edges at 18 words per minute) and 5 runs of each program, unless told.
    const int Repeats = Argc > 1 ? std::stoi(Argv[1]) : 5, Runs = Argc > 2 ? std::stoi(Argv[2]) : 5;
    std::u16string Text;
    for (int I = 0; I < Repeats; ++I)
        Text += u"PARIS ";
    for (const TServerKind Kind : {TServerKind::PulseAudio, TServerKind::PipeWire}) {
        std::printf("== %s\n", ServerName(Kind));
        TPulseServer Server(Kind);
        MeasureEdges(Server, "idle", "builtin", Text, false);
        MeasureEdges(Server, "every core busy", "builtin", Text, true);
        MeasureWindow(Server, Runs);
        MeasureCommandLine(Server, Runs);
    }
}
