// The files that -o names, MIDI or audio by their extension: every one checked before any is written.
#pragma once

#include "MorseAudio.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace vossik {

// As an output file name, "-" is standard output, which takes a Standard MIDI File.
bool IsAudioFileName(const std::string& FileName);

// Writes Bytes to Out and flushes; throws Exception when standard output cannot take them.
void WriteStandardOutput(std::ostream& Out, std::string_view Bytes);

// Every check the writes make, for every file, without touching any: a MIDI file that can be built,
// an audio file's type, sample rate, tone or SoundFont. Throws Exception with a finished message.
void CheckOutputFiles(const std::vector<std::string>& FileNames, const TMorseSequence& Sequence, std::uint8_t Note,
                      const TAudioSettings& Audio);

// Writes the files in order, each replaced only once complete; "-" goes to Out. Audio renders show
// their progress on Err when ErrIsTerminal. SIGINT, SIGTERM or SIGHUP stops the writing: a render
// under way is dropped, leaving its old file as it was, with a note on Err, and no further file
// is written. Returns that signal, or 0.
int WriteOutputFiles(const std::vector<std::string>& FileNames, const TMorseSequence& Sequence, std::uint8_t Note,
                      const TAudioSettings& Audio, std::ostream& Out, std::ostream& Err, bool ErrIsTerminal);

} // namespace vossik
