// Player timing benchmark: how late each message of a 30-second looped playback leaves against its deadline,
// on an idle machine and with every core busy, in the real-time class where granted and in the normal class.
#include "MorseEngine.h"
#include "PlayerTiming.h"
#include "RecordingMidiOutput.h"
#include "SchedulingClass.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

using namespace vossik;
using namespace vossik::testing;
using namespace std::chrono;

namespace {

constexpr auto MinimumPlayback = seconds(30);

double Percentile(std::vector<double> Values, double Fraction)
{
    std::sort(Values.begin(), Values.end());
    return Values[static_cast<std::size_t>(Fraction * (Values.size() - 1))];
}

// One busy thread per core at the normal class, for as long as it lives.
class TBusyCores {
public:
    TBusyCores()
    {
        for (unsigned I = 0; I < std::max(1u, std::thread::hardware_concurrency()); ++I)
            FThreads.emplace_back([this] {
                while (!FStop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~TBusyCores()
    {
        FStop = true;
        for (auto& Thread : FThreads)
            Thread.join();
    }

private:
    std::atomic<bool> FStop{false};
    std::vector<std::thread> FThreads;
};

struct TFigures {
    std::string Class; // the scheduling class the player's thread had while it sent
    std::size_t Messages;
    double Median, P99, Max, Drift;
};

// Plays Sequence looped for 30 s and measures every note on and note off against its deadline.
std::optional<TFigures> Measure(const TMorseSequence& Sequence)
{
    const auto Recording = std::make_shared<TMidiRecording>();
    std::mutex Mutex;
    std::set<std::string> Classes;
    auto Output = std::make_unique<TRecordingMidiOutput>(Recording);
    Output->OnSend([&](std::uint32_t) {
        std::lock_guard Lock(Mutex);
        Classes.insert(SchedulingClass());
    });
    {
        TMorsePlayer Player(Sequence, 72, std::move(Output));
        Player.SetLoopEnabled(true);
        Player.Start();
        std::this_thread::sleep_for(MinimumPlayback);
        // Switched off during a pass: that pass is played to its end.
        Player.SetLoopEnabled(false);
        Player.WaitFor();
        if (!Player.ErrorText().empty()) {
            std::fprintf(stderr, "playback failed: %s\n", Player.ErrorText().c_str());
            return std::nullopt;
        }
    }

    std::vector<steady_clock::time_point> Sends;
    for (const auto& Event : Recording->Events())
        if (Event.Call == TMidiCall::Send && (Event.Message & 0xF0) != 0xC0)
            Sends.push_back(Event.Time);
    const std::size_t PerPass = 2 * Sequence.Notes.size();
    if (Sends.empty() || Sends.size() % PerPass != 0) {
        std::fprintf(stderr, "expected whole passes of %zu messages, got %zu\n", PerPass, Sends.size());
        return std::nullopt;
    }

    // The first note starts at tick 0, so it is sent at the origin: its millisecond is the
    // origin the player computes every deadline from.
    const std::uint64_t Origin = duration_cast<milliseconds>(Sends.front().time_since_epoch()).count();
    std::vector<double> Lateness;
    for (std::size_t I = 0; I < Sends.size(); ++I) {
        const std::int64_t Pass = I / PerPass;
        const TMorseNote& Note = Sequence.Notes[I % PerPass / 2];
        const std::int64_t Ticks = Pass * Sequence.LoopTicks + Note.StartTick + (I % 2 ? Note.DurationTicks : 0);
        const steady_clock::time_point Deadline{milliseconds(TickDeadline(Origin, Sequence.TempoMicroseconds, Ticks))};
        Lateness.push_back(duration<double, std::milli>(Sends[I] - Deadline).count());
    }
    const std::vector<double> FirstPass(Lateness.begin(), Lateness.begin() + PerPass);
    const std::vector<double> LastPass(Lateness.end() - PerPass, Lateness.end());
    std::string Class;
    for (const auto& Seen : Classes)
        Class += (Class.empty() ? "" : " and ") + Seen;
    return TFigures{Class, Sends.size(), Percentile(Lateness, 0.5), Percentile(Lateness, 0.99),
                    *std::max_element(Lateness.begin(), Lateness.end()),
                    Percentile(LastPass, 0.5) - Percentile(FirstPass, 0.5)};
}

} // namespace

int main()
{
    // The densest timing the program offers (300 BPM, a dot of 1/32: 25 ms), for many messages.
    const TMorseSequence Sequence =
        BuildMorseSequence(u"PARIS SOS", TMorseSettings{TMorseMode::mmMusical, 300, 4, 4, 32, false});
    std::printf("lateness in ms of every note on and off, %lld s of looped playback a row; drift is the median\n"
                "lateness of the last pass minus the first; load is one busy thread per core (%u)\n\n",
                static_cast<long long>(MinimumPlayback.count()), std::max(1u, std::thread::hardware_concurrency()));
    std::printf("%-6s %-10s %-14s %8s %8s %8s %8s %8s\n", "load", "real-time", "player had", "messages", "median", "p99", "max",
                "drift");
    for (const bool Loaded : {false, true}) {
        for (const bool Refused : {false, true}) {
            std::optional<TBusyCores> Busy;
            if (Loaded)
                Busy.emplace();
            // Taking the class away is how a user without the real-time limit plays.
            std::optional<TRealTimeRefused> Refusal;
            if (Refused)
                Refusal.emplace();
            const auto Figures = Measure(Sequence);
            if (!Figures)
                return 1;
            std::printf("%-6s %-10s %-14s %8zu %8.3f %8.3f %8.3f %8.3f\n", Loaded ? "busy" : "idle",
                        Refused ? "refused" : "allowed", Figures->Class.c_str(), Figures->Messages, Figures->Median,
                        Figures->P99, Figures->Max, Figures->Drift);
            std::fflush(stdout);
        }
    }
}
