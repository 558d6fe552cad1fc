// Follows the tone's amplitude through fading: from the marks the key decision finds, and from the envelope's peaks.
#pragma once

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace vossik {

// Two measures of the tone's amplitude in the baseband. The matched filter's output is the mean of the last
// Length samples; where its whole window lies inside a mark, its power is the tone's A² plus the noise's
// N / Length. The key decision goes down when the window is some two thirds over a mark's start, so the
// output a whole window back lies wholly inside the mark once the key has been down for one and a half
// windows: those outputs (of dashes, mostly) are averaged, so the edges of marks do not count as tone.
// That level is steady, but in a fade the key decision misses the weak marks and it stays high. The other
// measure is the highest output over the last few tenths of a second, which comes down with a fade at once
// but stands a little above the tone in noise; it counts only where it stands clear of the noise, as a
// mark's. The amplitude is the lower of the two, but no lower than a deep fade below the steady level; the
// signal is fading where the peak is well below the steady level.
class TToneLevel {
public:
    // Rate: baseband samples per second.
    explicit TToneLevel(double Rate);

    // Takes the filter's output (its magnitude), the key after it and the filter's length now.
    void Next(float Envelope, bool Down, std::size_t Length);
    // The tone's amplitude, given the noise's variance per sample; 0 before a mark.
    double Amplitude(double NoiseVariance) const;
    bool Fading(double NoiseVariance) const;

private:
    double Steady(double NoiseVariance) const;

    const double FFollow;
    const std::size_t FWindow;
    std::vector<float> FPower; // the filter's output power, the latest at FNewest
    std::deque<std::pair<std::size_t, float>> FPeaks; // the outputs of the window that no later one exceeds
    std::size_t FNewest = 0, FHeld = 0, FMarks = 0, FLength = 1, FCount = 0;
    bool FDown = false;
    double FMarkPower = 0.0;
};

} // namespace vossik
