// The Standard MIDI File of a Morse sequence: its bytes, and saving them safely.
#pragma once

#include "MorseSequence.h"

#include <filesystem>

namespace vossik {

// The Standard MIDI File of the sequence, as bytes; SaveMorseMidi writes exactly these.
std::string BuildMorseMidi(const TMorseSequence& Sequence, std::uint8_t Note);
void SaveMorseMidi(const std::filesystem::path& FileName, const TMorseSequence& Sequence, std::uint8_t Note);

} // namespace vossik
