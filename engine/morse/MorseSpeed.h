// Morse-mode speed in words per minute and Farnsworth spacing of a built sequence.
#pragma once

#include "MorseSequence.h"

#include <optional>

namespace vossik {

// Morse-mode speed: the microseconds per quarter note that make a dot last 1200/WPM ms, for 5 to 60 WPM.
std::uint32_t MorseTempoForWPM(std::int32_t WPM);
// Farnsworth spacing of a Morse-mode sequence: characters stay at CharacterWPM while the gaps between
// characters and words stretch so the text runs at OverallWPM (5 up to CharacterWPM). Only note starts,
// TotalTicks and LoopTicks change; the tempo is the caller's (MorseTempoForWPM(CharacterWPM)).
TMorseSequence FarnsworthSpacing(const TMorseSequence& Sequence, std::int32_t CharacterWPM, std::int32_t OverallWPM);

// The speed ramp's step, in minutes of audio per added word per minute.
inline constexpr double MinRampMinutes = 0.1, MaxRampMinutes = 600;
// A speed ramp over a Morse-mode sequence at StartWPM (after any Farnsworth spacing): the speed rises by
// 1 WPM every MinutesPerStep minutes of audio, up to MaxMorseWPM, changing only where a character starts.
// Tones and gaps shrink together, so Farnsworth proportions are kept; the tempo stays the caller's.
TMorseSequence SpeedRamp(const TMorseSequence& Sequence, std::int32_t StartWPM, double MinutesPerStep);

// How Morse-mode text is sent: the character speed, and when given the Farnsworth speed and the speed
// ramp's step in minutes.
struct TMorseTiming {
    std::int32_t WPM = MorseWPM;
    std::optional<std::int32_t> FarnsworthWPM;
    std::optional<double> RampMinutes;
};

// The Morse-mode sequence of Text sent with Timing: built with Settings (in Morse mode), at the speed's
// tempo, Farnsworth spacing and speed ramp applied in that order.
TMorseSequence TimedMorseSequence(std::u16string_view Text, const TMorseSettings& Settings, const TMorseTiming& Timing);

} // namespace vossik
