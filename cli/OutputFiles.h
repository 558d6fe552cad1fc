// The files that -o names, MIDI or audio by their extension: every one checked before any is written, all replaced together.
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
// an audio file's type, sample rate and SoundFont. Throws Exception with a finished message.
void CheckOutputFiles(const std::vector<std::string>& FileNames, const TMorseSequence& Sequence, std::uint8_t Note,
                      const TAudioSettings& Audio);

// Writes all the files or none: every target is checked and staged first, then written, and all are
// moved into place only once every one is complete; "-" goes to Out just before. Audio renders show
// their progress on Err when ErrIsTerminal. SIGINT, SIGTERM or SIGHUP stops the writing at any point,
// also while a pipe waits for its reader: no file changes, a note goes to Err. Returns that signal, or 0.
int WriteOutputFiles(const std::vector<std::string>& FileNames, const TMorseSequence& Sequence, std::uint8_t Note,
                      const TAudioSettings& Audio, std::ostream& Out, std::ostream& Err, bool ErrIsTerminal);

} // namespace vossik
