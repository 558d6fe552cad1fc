// The files that -o names, MIDI, sheet music or audio by their type: every one checked before any is written, all replaced together.
#pragma once

#include "MorseAudio.h"
#include "OutputTypes.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace vossik {

// What the files are made of: the sequence and its key, and for sheet music the settings, the
// spelling of the key and the text.
struct TOutputSource {
    const TMorseSequence& Sequence;
    const TMorseSettings& Settings;
    std::u16string_view Text;
    std::uint8_t Note;
    TNoteSpelling Spelling;
};

// Writes Bytes to Out and flushes; throws Exception when standard output cannot take them.
void WriteStandardOutput(std::ostream& Out, std::string_view Bytes);

// Every check the writes make, for every file, without touching any: a MIDI file or sheet music that
// can be built, an audio file's type, sample rate, tone or SoundFont. Throws Exception with a finished message.
void CheckOutputFiles(const std::vector<TOutputTarget>& Targets, const TOutputSource& Source, const TAudioSettings& Audio);

// Writes all the files or none: every target is checked and staged first, then written, and all are
// moved into place only once every one is complete; "-" goes to Out just before. Audio renders show
// their progress on Err when ErrIsTerminal. SIGINT, SIGTERM or SIGHUP stops the writing at any point,
// also while a pipe waits for its reader: no file changes, a note goes to Err. Returns that signal, or 0.
int WriteOutputFiles(const std::vector<TOutputTarget>& Targets, const TOutputSource& Source, const TAudioSettings& Audio,
                     std::ostream& Out, std::ostream& Err, bool ErrIsTerminal);

} // namespace vossik
