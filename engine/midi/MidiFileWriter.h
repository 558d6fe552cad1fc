// The Standard MIDI File of a Morse sequence: its bytes, and saving them safely.
#pragma once

#include "MorseSequence.h"

#include <filesystem>

namespace vossik {

// The Standard MIDI File of the sequence played on Note with the General MIDI Program, as bytes;
// SaveMorseMidi writes exactly these.
std::string BuildMorseMidi(const TMorseSequence& Sequence, std::uint8_t Note, std::uint8_t Program = MorseProgram);
void SaveMorseMidi(const std::filesystem::path& FileName, const TMorseSequence& Sequence, std::uint8_t Note,
                   std::uint8_t Program = MorseProgram);

} // namespace vossik
