// The key decision: decision-directed means of the two levels, a midpoint threshold with hysteresis, a squelch.
#include "KeyDecision.h"

#include <algorithm>
#include <cmath>

namespace vossik {

namespace {

// How quickly each level follows, in seconds. Marks: a few elements, so a fade of 12 dB over a second is
// followed mark by mark. Noise: longer, since it changes slowly and spaces hold the edges of marks. A new
// peak is taken within a few milliseconds. A signal level left alone sinks to the floor over about a second,
// fast enough for fading, slow enough that a word gap does not open the door to noise.
constexpr double MarkSeconds = 0.25, NoiseSeconds = 1.0, PeakSeconds = 0.004, SinkSeconds = 1.0;
// The margin either side of the midpoint, as a share of the distance between the levels.
constexpr float Hysteresis = 0.15f;
// The signal must stand this far above the floor (amplitude ratio) to key at all. Noise alone, split by
// the same rule, has its "marks" about 1.7 times as high as its "spaces"; a Morse signal that the matched
// filter can read at all, 3 times or more.
constexpr float Squelch = 2.6f, NoiseExcess = 2.0f;
// A fade of 12 dB, in amplitude.
constexpr float DeepestFade = 0.25f;

float Follow(double Seconds, double Rate)
{
    return float(1.0 - std::exp(-1.0 / (Seconds * Rate)));
}

} // namespace

TKeyDecision::TKeyDecision(double Rate)
    : FMarkFollow(Follow(MarkSeconds, Rate)), FNoiseFollow(Follow(NoiseSeconds, Rate)),
      FPeakFollow(Follow(PeakSeconds, Rate)), FSink(Follow(SinkSeconds, Rate))
{
}

bool TKeyDecision::Next(float Envelope)
{
    if (!FStarted) {
        FSignal = FNoise = Envelope;
        FStarted = true;
    }
    // Peaks lift the level only between marks, to find a signal that is new or back from a fade; inside a
    // mark the noise on top of the tone would lift it above the tone.
    if (!FDown && Envelope > FSignal)
        FSignal += FPeakFollow * (Envelope - FSignal);
    if (FDown) {
        FSignal += FMarkFollow * (Envelope - FSignal);
        FLastMark = FSignal;
    } else {
        // A plain mean at first, so the floor is right from the first tenths of a second; noise before the
        // first mark would otherwise stand far above a floor still rising from zero.
        // While the squelch holds a signal out, its marks must not lift the floor, or the floor would rise
        // to the signal and keep it out for good: noise alone is over twice its mean only 4 % of the time.
        const bool Held = FSignal <= Squelch * FNoise && Envelope > NoiseExcess * FNoise;
        if (!Held) {
            ++FNoiseSamples;
            FNoise += std::max(FNoiseFollow, 1.0f / float(FNoiseSamples)) * (Envelope - FNoise);
        }
        // No deeper than a deep fade below the last mark: after a long silence the next mark is keyed at
        // a level near its own, not at the floor, which would run its elements together.
        FSignal += FSink * (std::max(FNoise, DeepestFade * FLastMark) - FSignal);
    }
    const float Middle = 0.5f * (FSignal + FNoise), Margin = Hysteresis * (FSignal - FNoise);
    if (!FDown)
        FDown = FSignal > Squelch * FNoise && Envelope > Middle + Margin;
    else
        FDown = Envelope > Middle - Margin;
    return FDown;
}

} // namespace vossik
