// Band conditions around a keyed tone: noise at a stated SNR, fading, other stations, and a level that never clips.
#pragma once

#include "BandNoise.h"
#include "Fading.h"
#include "QrmSignal.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vossik {

inline constexpr double MinSnrDb = -20, MaxSnrDb = 40;

// The conditions: each is off unless set.
struct TBandSettings {
    // Noise in the 300-2800 Hz band at this signal-to-noise ratio: the power of the tone while the key is
    // down (at the fade's peak) over the power of the noise within that 2500 Hz band, in decibels.
    std::optional<double> SnrDb;
    // Fading by this many decibels from peak to trough (0 for none), about RateHz swings a second.
    double FadeDepthDb = 0, FadeRateHz = DefaultFadeRateHz;
    // Other stations.
    std::vector<TQrmSignal> Qrm;

    bool Any() const { return SnrDb.has_value() || FadeDepthDb != 0 || !Qrm.empty(); }
};

// Throws Exception with a finished message for settings out of range.
void CheckBandSettings(const TBandSettings& Settings);

// The stage that puts a keyed tone on the band, block by block: the tone fades, the other stations and the
// noise are added (the noise from the first sample to the last, between the tones too), and the whole is
// scaled once so the loudest sum it can ever reach stays within Peak, which also keeps the SNR. The same
// seed gives the same noise, fading and stations. Real-time safe after construction, so the live output's
// audio thread can run it on each buffer as files do.
class TBandConditions {
public:
    // The tone that comes in peaks at ToneAmplitude; the sum goes out within Peak.
    TBandConditions(const TBandSettings& Settings, double ToneAmplitude, double Peak, double RiseMs,
                    std::int32_t SampleRate, std::uint64_t Seed);
    // The stations key the sequences held here, so the stage stays where it was made.
    TBandConditions(const TBandConditions&) = delete;
    TBandConditions& operator=(const TBandConditions&) = delete;
    ~TBandConditions();
    // Turns the keyed tone in Samples into the band's sound, in place.
    void Process(float* Samples, std::size_t Frames);
    // The factor by which everything is scaled to stay within Peak, for tests and messages.
    double Scale() const { return FScale; }

private:
    const TBandSettings FSettings;
    std::optional<TBandNoise> FNoise;
    std::optional<TFading> FFading;
    std::vector<std::unique_ptr<TQrmStation>> FStations;
    float FNoiseLevel = 0;
    double FScale = 1;
};

} // namespace vossik
