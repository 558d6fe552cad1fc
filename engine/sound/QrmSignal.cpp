// Another station on the band, keyed edge by edge through its repeating sequence.
#include "QrmSignal.h"

#include "ToneGenerator.h"

#include <algorithm>
#include <cmath>

namespace vossik {

namespace {
TToneSettings StationTone(const TQrmSignal& Signal, double Amplitude, double RiseMs, std::int32_t SampleRate)
{
    TToneSettings Tone;
    Tone.FrequencyHz = Signal.FrequencyHz;
    Tone.RiseMs = RiseMs;
    // LevelDb counts from Amplitude: 0.5 is about -6 dBFS, so a LevelDb of -6 peaks near -12.
    // Amplitude must be above zero to keep the logarithm finite.
    Tone.PeakDbfs = 20 * std::log10(Amplitude) + Signal.LevelDb;
    Tone.SampleRate = SampleRate;
    return Tone;
}
} // namespace

// FSequence refers into Signal without copying it, so Signal must outlive the station.
TQrmStation::TQrmStation(const TQrmSignal& Signal, double Amplitude, double RiseMs, std::int32_t SampleRate)
    : FSequence(Signal.Sequence), FTone(StationTone(Signal, Amplitude, RiseMs, SampleRate)), FSampleRate(SampleRate),
      FDelayFrames(std::llround(Signal.DelaySeconds * SampleRate))
{
}

std::int64_t TQrmStation::NextEdge() const
{
    const TMorseNote& Note = FSequence.Notes[FNote];
    // Ticks count from the first round's start, so frame rounding doesn't build up over rounds.
    // With a loop of zero ticks the edges would stop advancing and Add's inner loop would never
    // end.
    const std::int64_t Tick = FRound * std::max(FSequence.LoopTicks, 1) + Note.StartTick + (FDown ? Note.DurationTicks : 0);
    return FDelayFrames + TickFrame(Tick, FSequence.TempoMicroseconds, FSampleRate);
}

void TQrmStation::Add(float* Out, std::size_t Frames)
{
    if (FSequence.Notes.empty())
        return;
    std::size_t Done = 0;
    while (Done < Frames) {
        // Takes every edge already due, even several on one frame, so Chunk below is at least one.
        while (FPos >= NextEdge()) {
            if (FDown) {
                FTone.KeyUp();
                if (++FNote == FSequence.Notes.size()) {
                    FNote = 0;
                    ++FRound;
                }
            } else {
                FTone.KeyDown();
            }
            FDown = !FDown;
        }
        // A chunk ends at the next edge: with 1000 frames wanted and an edge 700 ahead, 512 are
        // rendered, then 188.
        const std::size_t Chunk = static_cast<std::size_t>(
            std::min<std::int64_t>({std::int64_t(Frames - Done), std::int64_t(FScratch.size()), NextEdge() - FPos}));
        FTone.Render(FScratch.data(), Chunk);
        for (std::size_t I = 0; I < Chunk; ++I)
            Out[Done + I] += FScratch[I];
        Done += Chunk;
        FPos += std::int64_t(Chunk);
    }
}

} // namespace vossik
