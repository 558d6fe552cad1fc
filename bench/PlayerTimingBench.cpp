// Player timing benchmark: how late each message of a 30-second looped playback leaves against its deadline.
#include "MorseEngine.h"
#include "PlayerTiming.h"
#include "RecordingMidiOutput.h"

#include <algorithm>
#include <cstdio>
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

} // namespace

int main()
{
    // The densest timing the program offers (300 BPM, a dot of 1/32: 25 ms), for many messages.
    const TMorseSequence Sequence =
        BuildMorseSequence(u"PARIS SOS", TMorseSettings{TMorseMode::mmMusical, 300, 4, 4, 32, false});
    const auto Recording = std::make_shared<TMidiRecording>();
    {
        TMorsePlayer Player(Sequence, 72, std::make_unique<TRecordingMidiOutput>(Recording));
        Player.SetLoopEnabled(true);
        Player.Start();
        std::this_thread::sleep_for(MinimumPlayback);
        // Switched off during a pass: that pass is played to its end.
        Player.SetLoopEnabled(false);
        Player.WaitFor();
        if (!Player.ErrorText().empty()) {
            std::fprintf(stderr, "playback failed: %s\n", Player.ErrorText().c_str());
            return 1;
        }
    }

    std::vector<steady_clock::time_point> Sends;
    for (const auto& Event : Recording->Events())
        if (Event.Call == TMidiCall::Send && (Event.Message & 0xF0) != 0xC0)
            Sends.push_back(Event.Time);
    const std::size_t PerPass = 2 * Sequence.Notes.size();
    if (Sends.empty() || Sends.size() % PerPass != 0) {
        std::fprintf(stderr, "expected whole passes of %zu messages, got %zu\n", PerPass, Sends.size());
        return 1;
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

    const std::size_t Passes = Sends.size() / PerPass;
    const std::vector<double> FirstPass(Lateness.begin(), Lateness.begin() + PerPass);
    const std::vector<double> LastPass(Lateness.end() - PerPass, Lateness.end());
    std::printf("messages %zu in %zu passes of %zu, %.1f s\n", Sends.size(), Passes, PerPass,
                duration<double>(Sends.back() - Sends.front()).count());
    std::printf("lateness ms: min %.3f  median %.3f  p99 %.3f  max %.3f\n", *std::min_element(Lateness.begin(), Lateness.end()),
                Percentile(Lateness, 0.5), Percentile(Lateness, 0.99), *std::max_element(Lateness.begin(), Lateness.end()));
    std::printf("drift ms (median lateness, last pass minus first): %.3f\n", Percentile(LastPass, 0.5) - Percentile(FirstPass, 0.5));
}
