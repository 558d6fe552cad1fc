// Decides key down or up from the envelope, against a noise floor and a signal level it tracks itself.
#pragma once

namespace vossik {

// Follows two levels of the envelope: the noise floor (its mean while the key is up) and the signal
// level (its mean while the key is down; new peaks lift it at once, and in long silences it sinks toward
// the floor, so a signal that fades is still caught). The key goes down above the midpoint plus a margin
// and up below the midpoint less that margin, so noise on a slope does not make a run of short marks. While
// the signal level is not clearly above the floor (noise alone, or silence) the key stays up.
class TKeyDecision {
public:
    // Rate: envelope samples per second.
    explicit TKeyDecision(double Rate);

    // Takes one envelope sample; returns whether the key is down after it.
    bool Next(float Envelope);
    bool Down() const { return FDown; }
    // Lets the key up and keeps the levels, to decide the same audio again from its start.
    void KeyUp() { FDown = false; }
    float SignalLevel() const { return FSignal; }
    float NoiseLevel() const { return FNoise; }

private:
    const float FMarkFollow, FNoiseFollow, FPeakFollow, FSink;
    float FSignal = 0.0f, FNoise = 0.0f, FLastMark = 0.0f;
    unsigned FNoiseSamples = 0;
    bool FDown = false, FStarted = false;
};

} // namespace vossik
