// How much practice text: a number of groups, or as many as fill some minutes at the speed it is sent.
#pragma once

#include "MorseSpeed.h"
#include "PracticeGroups.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vossik {

inline constexpr std::int32_t MaxPracticeGroups = 10000;
inline constexpr double MinPracticeMinutes = 0.1, MaxPracticeMinutes = 600;

// Exactly one is set: Groups (1..MaxPracticeGroups) or Minutes (MinPracticeMinutes..MaxPracticeMinutes).
struct TPracticeLength {
    std::int32_t Groups = 0;
    double Minutes = 0;
};

// The groups of the material and seed (see TGroupStream): Length.Groups of them, or as many as end within
// Length.Minutes when sent with Timing and prosigns (at least one), so the text ends on a whole group. Throws
// EArgumentException for a length out of range or a text longer than the builder takes.
std::vector<std::u16string> PracticeGroups(const TPracticeMaterial& Material, std::uint64_t Seed,
                                           const TPracticeLength& Length, const TMorseTiming& Timing);

// The groups as one line of text, a space between each two.
std::u16string PracticeText(const std::vector<std::u16string>& Groups);

} // namespace vossik
