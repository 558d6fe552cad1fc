// How late the built-in output's tone edges leave a private PulseAudio server, idle and with every core busy, and how long opening it takes.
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
#include <cstdlib>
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
    const auto RecordingStarted = std::chrono::steady_clock::now();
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
    // From the first note's due time to the middle of its rising edge, roughly: the recording's
    // start is known only to a few milliseconds.
    const double FirstDueMs = (static_cast<double>(Calls->Events()[2].DueNs.value_or(0)) -
                               std::chrono::duration<double, std::nano>(RecordingStarted.time_since_epoch()).count()) / 1e6;
    std::printf("%-28s player woke late ms: median %.3f  p99 %.3f  max %.3f   sink clock %+.0f ppm   delay ~%.0f ms\n", "",
                Percentile(Woke, 0.5), Percentile(Woke, 0.99), *std::max_element(Woke.begin(), Woke.end()), ClockPpm,
                Found.front() - FirstDueMs);
}

void MeasureOpen(const char* Label, const std::string& Driver)
{
    std::vector<double> Ms;
    for (int I = 0; I < 20; ++I) {
        auto Output = CreateKeyedToneOutput({}, Driver);
        const auto Start = std::chrono::steady_clock::now();
        const std::uint32_t Code = Output->Open();
        Ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count());
        if (Code) {
            std::printf("%s: %s\n", Label, Output->DescribeError(Code).value_or("failed").c_str());
            return;
        }
        Output->Close();
    }
    std::printf("%-28s open ms: median %.1f  max %.1f\n", Label, Percentile(Ms, 0.5), *std::max_element(Ms.begin(), Ms.end()));
}

} // namespace

int main(int Argc, char** Argv)
{
    // About 560 edges at 18 words per minute: 20 times PARIS.
    std::u16string Text;
    for (int I = 0; I < (Argc > 1 ? std::stoi(Argv[1]) : 20); ++I)
        Text += u"PARIS ";
    TPulseServer Server;
    MeasureOpen("open, ALSA default (pulse)", "");
    MeasureOpen("open, pulseaudio driver", "pulseaudio");
    MeasureEdges(Server, "idle", "builtin", Text, false);
    MeasureEdges(Server, "every core busy", "builtin", Text, true);
}
