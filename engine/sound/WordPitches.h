// A pitch per word: each word of a sequence keyed at its own frequency, drawn from a range.
#pragma once

#include "MorseSequence.h"

#include <cstdint>
#include <vector>

namespace vossik {

// The frequency of every note of the sequence: each word (the notes between two word gaps of the display,
// "/" or a line break) gets a whole number of hertz from LowHz to HighHz, every one equally likely, from
// the seed's own stream, so the same seed gives the same pitches whatever the text's length.
std::vector<double> WordPitches(const TMorseSequence& Sequence, double LowHz, double HighHz, std::uint64_t Seed);

} // namespace vossik
