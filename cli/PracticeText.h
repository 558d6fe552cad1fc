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

// Count other stations for the band (see PlanQrmStations), each keying its text in Morse mode at its own
// speed, at its distance from ToneHz (above it where below would fall under the lowest tone).
std::vector<TQrmSignal> QrmSignals(std::int32_t Count, std::uint64_t Seed, double ToneHz);

} // namespace vossik
