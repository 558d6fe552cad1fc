// vossik-cli's practice text: the groups the practice options ask for, and the other stations on the band.
#pragma once

#include "CliOptions.h"
#include "CopyHistory.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace vossik {

// A seed for a run without --seed: a new one each time.
std::uint64_t NewSeed();

// Whether the practice options take anything from the practice history: Koch and character-set practice.
bool UsesPracticeHistory(const TPracticeOptions& Practice);

// What the practice history changes in Koch and character-set practice: --koch auto becomes the lesson it
// calls for, and without --seed the characters missed more often are drawn more often.
void ApplyPracticeHistory(TCliOptions& Options, const TCopyHistory& History);

// How the options send Morse-mode text: speed, Farnsworth spacing, speed ramp.
TMorseTiming CliTiming(const TCliOptions& Options);

// The groups (random groups, callsigns or words) that the practice options and the seed give: as many as
// --groups, or as end within --minutes (1 by default) when sent with Timing. A word file is read as a text
// file (UTF-8, or UTF-16 with a byte order mark; "-" is standard input, In). The same options and seed give
// the same groups. Throws Exception with a message for the user.
std::vector<std::u16string> MakePracticeGroups(const TCliOptions& Options, std::uint64_t Seed, const TMorseTiming& Timing,
                                               std::istream& In);

// The audio settings of one audio file or play, drawn from Seed: the seed of its pitches per word, noise and
// fading, and the other stations --qrm asks for (see PlanQrmStations), each keying its text in Morse mode at
// its own speed, at its distance from the tone (above it where below would fall under the lowest tone).
TAudioSettings SeededAudio(const TCliOptions& Options, std::uint8_t Note, std::uint64_t Seed);

} // namespace vossik
