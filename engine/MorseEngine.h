// The Vossik engine's one public header: shared types, the sequence builder, speed and decoding, the MIDI file writer and the player.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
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
};

// Every error the engine raises carries a message written for the user.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Settings the builder rejects.
class EArgumentException : public Exception {
public:
    using Exception::Exception;
};

// Arithmetic that would leave its range.
class EIntOverflow : public Exception {
public:
    EIntOverflow() : Exception("Integer overflow") {}
};

// A value outside the range of its target, or the writer's own range message.
class ERangeError : public Exception {
public:
    ERangeError() : Exception("Range check error") {}
    explicit ERangeError(const std::string& Message) : Exception(Message) {}
};

std::unordered_map<char16_t, std::string> BuildMorseMap();
TMorseSettings DefaultMorseSettings();
TMorseSequence BuildMorseSequence(std::u16string_view Text);
TMorseSequence BuildMorseSequence(std::u16string_view Text, const TMorseSettings& Settings);

// Morse-mode speed: the microseconds per quarter note that make a dot last 1200/WPM ms, for 5 to 60 WPM.
std::uint32_t MorseTempoForWPM(std::int32_t WPM);
// Farnsworth spacing of a Morse-mode sequence: characters stay at CharacterWPM while the gaps between
// characters and words stretch so the text runs at OverallWPM (5 up to CharacterWPM). Only note starts,
// TotalTicks and LoopTicks change; the tempo is the caller's (MorseTempoForWPM(CharacterWPM)).
TMorseSequence FarnsworthSpacing(const TMorseSequence& Sequence, std::int32_t CharacterWPM, std::int32_t OverallWPM);

// Which letter a code that Latin and Russian letters share decodes to.
enum class TMorseAlphabet : std::uint8_t { maLatin = 0, maRussian = 1 };

// A code in decoded Morse that no character has; Line and Column count from 1, Column in characters.
struct TUnknownMorseCode {
    std::int32_t Line, Column;
    std::u16string Code;
};

struct TDecodedMorse {
    std::u16string Text;
    std::vector<TUnknownMorseCode> Unknown;
};

// Reads Morse back into text with the encoder's table: dots (also "·" and "•") and dashes (also "_", "−"
// and "—"), one blank between letters, "/" or two blanks or more between words (one space each), line
// breaks (CR LF, CR or LF) kept as LF. An unknown code becomes "?" and is listed.
TDecodedMorse DecodeMorse(std::u16string_view Morse, TMorseAlphabet Alphabet = TMorseAlphabet::maLatin);
// The message for an unknown code: Unknown Morse code "<code>" at line <n>, column <m>.
std::string UnknownMorseCodeMessage(const TUnknownMorseCode& Unknown);

// The Standard MIDI File of the sequence, as bytes; SaveMorseMidi writes exactly these.
std::string BuildMorseMidi(const TMorseSequence& Sequence, std::uint8_t Note);
void SaveMorseMidi(const std::filesystem::path& FileName, const TMorseSequence& Sequence, std::uint8_t Note);

} // namespace vossik

#include "MidiOutput.h"
#include "MorsePlayer.h"
#include "StopSignals.h"
