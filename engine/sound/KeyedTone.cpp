// The keyed sine tone: a ramp table for the envelope and a rotating phasor for the sine.
#include "KeyedTone.h"

#include <cmath>
#include <numbers>

namespace vossik {

namespace {
// The phasor is put back on the unit circle this often, so rounding cannot make the level drift in long tones.
constexpr std::uint32_t NormaliseEvery = 4096;
} // namespace

double NoteFrequency(std::uint8_t Note)
{
    // Twelve keys double the frequency: key 81 gives 880 Hz and key 57 gives 220.
    return 440.0 * std::exp2((double(Note) - 69.0) / 12.0);
}

std::int64_t RiseFrames(const TToneSettings& Settings)
{
    // Halves round up: 5 ms at 44100 Hz is 220.5 frames and becomes 221.
    const auto Frames = static_cast<std::int64_t>(std::llround(Settings.RiseMs * Settings.SampleRate / 1000.0));
    // RampLevel divides by this, so a rise time of 0 must still give one frame.
    return Frames < 1 ? 1 : Frames;
}

double RampLevel(std::int64_t X, std::int64_t Rise)
{
    return (1.0 - std::cos(std::numbers::pi * double(X) / double(Rise))) / 2.0;
}

TKeyedTone::TKeyedTone(const TToneSettings& Settings) : FRise(RiseFrames(Settings))
{
    // Decibels to amplitude: -3 dBFS gives about 0.708.
    const double Peak = std::pow(10.0, Settings.PeakDbfs / 20.0);
    FRamp.resize(static_cast<std::size_t>(FRise) + 1);
    for (std::int64_t X = 0; X <= FRise; ++X)
        FRamp[X] = static_cast<float>(Peak * RampLevel(X, FRise));
    // Both ends are set outright, so rounding in the cosine can leave neither a residue in silence
    // nor an error in the held level.
    FRamp[0] = 0.0f;
    FRamp[FRise] = static_cast<float>(Peak);
    // SetFrequency fills only the next step, so it is copied here to be the current one too.
    SetFrequency(Settings.FrequencyHz, Settings.SampleRate);
    FStepCos = FNextStepCos;
    FStepSin = FNextStepSin;
}

void TKeyedTone::SetFrequency(double FrequencyHz, std::int32_t SampleRate)
{
    const double Step = 2.0 * std::numbers::pi * FrequencyHz / SampleRate;
    FNextStepCos = std::cos(Step);
    FNextStepSin = std::sin(Step);
}

void TKeyedTone::KeyDown()
{
    // A key pressed again during its ramp down keeps phase and pitch, as a restart there would
    // make the wave jump.
    if (!Sounding()) {
        FCos = 1;
        FSin = 0;
        FSinceNormalised = 0;
        FStepCos = FNextStepCos;
        FStepSin = FNextStepSin;
    }
    FDown = true;
}

void TKeyedTone::KeyUp()
{
    FDown = false;
}

void TKeyedTone::Render(float* Out, std::size_t Frames)
{
    for (std::size_t I = 0; I < Frames; ++I) {
        // No key edge can fall within a call, so once silent the rest of the block is zero.
        if (!Sounding()) {
            for (; I < Frames; ++I)
                Out[I] = 0.0f;
            return;
        }
        Out[I] = static_cast<float>(FRamp[FRampPos] * FSin);
        if (FDown) {
            if (FRampPos < FRise)
                ++FRampPos;
        } else {
            // With the key up, Sounding() holds only while the position is above 0, so this never
            // goes below it.
            --FRampPos;
        }
        // The angle-addition formulas turn the phasor by one step; the new cosine waits in a local
        // because the sine still needs the old one.
        const double Cos = FCos * FStepCos - FSin * FStepSin;
        FSin = FSin * FStepCos + FCos * FStepSin;
        FCos = Cos;
        if (++FSinceNormalised == NormaliseEvery) {
            const double Length = std::sqrt(FCos * FCos + FSin * FSin);
            FCos /= Length;
            FSin /= Length;
            FSinceNormalised = 0;
        }
    }
}

} // namespace vossik
