// A keyed sine tone: a Morse key that switches a sine on and off with raised-cosine ramps, sample-exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vossik {

struct TToneSettings {
    double FrequencyHz = 0;      // the sine's frequency
    double RiseMs = 5;           // raised-cosine rise and fall time
    double PeakDbfs = -3;        // peak level while the key is down
    std::int32_t SampleRate = 44100;
};

// The equal-tempered frequency of a MIDI key: key 69 is A4 at 440 Hz.
double NoteFrequency(std::uint8_t Note);

// The rise and fall time in whole samples, at least one.
std::int64_t RiseFrames(const TToneSettings& Settings);

// The shape of every edge of the tone: the level, 0 to 1, X samples into a rise of Rise samples,
// (1 - cos(pi X / Rise)) / 2; a fall runs it backwards.
double RampLevel(std::int64_t X, std::int64_t Rise);

// A sine keyed on and off. The envelope rises as (1 - cos(pi x / R)) / 2 over R samples from the sample
// after KeyDown and falls the same way from the sample after KeyUp, so the half-amplitude points lie R/2
// samples after each key edge and a tone lasts exactly as long as the key was down. Outside the ramps
// the samples are exactly zero while up and constant in amplitude while down. The oscillator starts at
// phase zero when the key goes down in silence, so every tone of the same length has the same samples.
// Real-time safe: after construction it allocates nothing, takes no lock and makes no system call.
class TKeyedTone {
public:
    explicit TKeyedTone(const TToneSettings& Settings);
    // The ramp up starts at the next sample rendered; during a ramp down it turns back from the level reached.
    void KeyDown();
    // The ramp down starts at the next sample rendered; during a ramp up it turns back from the level reached.
    void KeyUp();
    // Silence from the next sample, without a ramp: for a stream that has faded the tone itself.
    void Cut() { FDown = false, FRampPos = 0; }
    // Another pitch for the tones that follow; takes effect at the next KeyDown in silence.
    void SetFrequency(double FrequencyHz, std::int32_t SampleRate);
    // Mono samples in -1..1; overwrites Out.
    void Render(float* Out, std::size_t Frames);
    // False once the key is up and the ramp down has ended.
    bool Sounding() const { return FDown || FRampPos > 0; }

private:
    // The envelope at every ramp position 0..R: FRamp[0] is 0, FRamp[R] is the peak amplitude.
    std::vector<float> FRamp;
    std::int64_t FRise;
    bool FDown = false;
    std::int64_t FRampPos = 0;
    // The oscillator, a unit phasor turned by one sample's angle per sample.
    double FCos = 1, FSin = 0;
    double FStepCos = 1, FStepSin = 0, FNextStepCos = 1, FNextStepSin = 0;
    std::uint32_t FSinceNormalised = 0;
};

} // namespace vossik
