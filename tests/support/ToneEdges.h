// The keyed tone as heard: its half-amplitude points in a recording, set against the sequence that was played.
#pragma once

#include "MorseSequence.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vossik::testing {

// Times in milliseconds from the recording's first sample where the tone's envelope crosses
// half its peak: on, off, on, off... The envelope is the rectified signal averaged over one
// period of FrequencyHz, so the points fall where the ramps' midpoints are.
std::vector<double> FindToneEdges(const std::vector<std::int16_t>& Samples, int Rate, double FrequencyHz);

// The same points as the player's deadlines place them, from the first note on, in milliseconds.
std::vector<double> SequenceEdges(const TMorseSequence& Sequence);

// How far each found edge is from where the sequence puts it, once the constant latency and the
// sound device's clock rate are taken away (a straight line fitted through the pairs): a null
// sink's clock runs up to a few hundred ppm off the monotonic one. Both lists must be the same length.
std::vector<double> EdgeErrors(const std::vector<double>& Found, const std::vector<double>& Expected);

// The loudest sample between two times, in dB relative to full scale (-inf for silence).
double PeakDbfs(const std::vector<std::int16_t>& Samples, int Rate, double FromMs, double ToMs);

// The samples as a 16-bit mono PCM WAV file, for programs that read WAV.
void WriteWav(const std::filesystem::path& Path, const std::vector<std::int16_t>& Samples, int Rate);

} // namespace vossik::testing
