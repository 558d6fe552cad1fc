// The Morse sequence: its settings, notes and timing constants, and the builder that makes it from text.
#pragma once

#include "EngineError.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vossik {

inline constexpr int MorseWPM = 18, MidiBPM = 120, MidiPPQ = 480, MorseVelocity = 100, MorseProgram = 80;
// The Morse-mode speeds a user can choose, in words per minute.
inline constexpr int MinMorseWPM = 5, MaxMorseWPM = 60;

// The longest text, in UTF-16 code units, that builds under any accepted settings. Ticks are signed
// 32-bit, and at worst a unit costs half a bar of 16/2: a one-letter word and its gap take a whole bar
// at dot 1/8 with words on bar lines. Some longer texts build too, but only this length is promised.
inline constexpr std::int32_t MaxMorseTextLength = 250000;

enum class TMorseMode : std::uint8_t { mmMorse = 0, mmMusical = 1 };

struct TMorseSettings {
    TMorseMode Mode;
    std::int32_t BPM, BeatsPerBar, BeatDenominator, DotDenominator;
    bool AlignWordsToBars;
    // Letters in angle brackets ("<AR>", "<SK>") are one sign, sent with no letter gap and displayed as
    // one code, and "=" is BT; without it angle brackets and "=" have no code, like any other character
    // the table lacks.
    bool Prosigns = false;
};

// One tone: when it sounds, how long, and which display and source characters it belongs to.
struct TMorseNote {
    std::int32_t StartTick, DurationTicks, DisplayStart, SourceStart;
};

struct TMorseSequence {
    std::vector<TMorseNote> Notes;
    std::u16string DisplayText;
    std::int32_t TotalTicks = 0, LoopTicks = 0;
    std::uint32_t TempoMicroseconds = 0;
    std::uint8_t BeatsPerBar = 0, BeatDenominator = 0;
    // The silence between two words: seven dots, or longer under Farnsworth spacing. Whatever must sound
    // like a word boundary (the end of a loop cycle, the silence around an audio file) takes this length.
    std::int32_t WordGapTicks = 0;
};

std::unordered_map<char16_t, std::string> BuildMorseMap();
// The table text is sent by: with Prosigns, also "=", the double dash, which is the prosign BT (as in the
// Koch orders); without, the table above.
std::unordered_map<char16_t, std::string> BuildMorseMap(bool Prosigns);
TMorseSettings DefaultMorseSettings();
TMorseSequence BuildMorseSequence(std::u16string_view Text);
TMorseSequence BuildMorseSequence(std::u16string_view Text, const TMorseSettings& Settings);

} // namespace vossik
