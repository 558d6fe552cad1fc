// The Vossik engine's one public header: shared types, the sequence builder, the MIDI file writer and the player.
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
void SaveMorseMidi(const std::filesystem::path& FileName, const TMorseSequence& Sequence, std::uint8_t Note);

} // namespace vossik

#include "MidiOutput.h"
#include "MorsePlayer.h"
#include "StopSignals.h"
