// Measures of a keyed tone on the band, computed here and not by the engine: a sine's amplitude, the power within a band of frequencies, and a recording of a tone in noise taken apart.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace vossik::testing {

// The amplitude of the sine at Hz in the samples, by correlation with it.
double SineAmplitude(const std::vector<double>& Samples, double Rate, double Hz);

// The power of the samples between two frequencies: Hann-windowed periodograms of 4096 samples, averaged
// (0 for fewer samples than that).
double BandPower(const std::vector<double>& Samples, double Rate, double LowHz, double HighHz);

// A power ratio in decibels.
double Db(double Ratio);

// A recording of a keyed sine in band noise, taken apart. Times in ms from the first sample.
struct TToneInNoise {
    // Where the sine stands above half its peak amplitude, found over windows of 20 ms.
    std::vector<std::pair<double, double>> Tones;
    // The first and the last sample that is not digital silence.
    double SoundFromMs = 0, SoundToMs = 0;
    // The tone's power while the key is down over the noise's in the 300-2800 Hz band, from the middles
    // of the tones and of the gaps between them.
    double SnrDb = 0;
    // The noise's power in that band before the first tone, over its power between the tones.
    double LeadInDb = 0;
};
TToneInNoise MeasureToneInNoise(const std::vector<std::int16_t>& Samples, int Rate, double Hz);

} // namespace vossik::testing
