// Morse-mode speed in words per minute and Farnsworth spacing of a built sequence.
#pragma once

#include "MorseSequence.h"

namespace vossik {

// Morse-mode speed: the microseconds per quarter note that make a dot last 1200/WPM ms, for 5 to 60 WPM.
std::uint32_t MorseTempoForWPM(std::int32_t WPM);
// Farnsworth spacing of a Morse-mode sequence: characters stay at CharacterWPM while the gaps between
// characters and words stretch so the text runs at OverallWPM (5 up to CharacterWPM). Only note starts,
// TotalTicks and LoopTicks change; the tempo is the caller's (MorseTempoForWPM(CharacterWPM)).
TMorseSequence FarnsworthSpacing(const TMorseSequence& Sequence, std::int32_t CharacterWPM, std::int32_t OverallWPM);

} // namespace vossik
