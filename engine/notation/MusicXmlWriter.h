// Sheet music of a Musical-mode sequence as MusicXML: the exact rhythm in bars, the letters as lyrics.
#pragma once

#include "MorseSequence.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace vossik {

// A MusicXML 4.0 score-partwise document of the sequence built from Text under Settings: one part, 480
// divisions per quarter note, the time signature and tempo, one measure per bar up to the bar of the last
// tone's end, filled with rests. Each tone sounds at Note (spelled with flats when NoteNameWithFlat, else
// with sharps) from its start tick for its length, written as standard note values tied where they cross a
// bar line or a beat the notation must show. The character of each tone stands as a lyric under its first
// tone; the first line of Text that is not blank, at most 60 characters, is the title.
// Throws EArgumentException outside Musical mode, ERangeError for a sequence no Musical-mode build
// gives or a key outside C0 (12) to G9 (127).
std::string BuildMorseMusicXml(const TMorseSequence& Sequence, const TMorseSettings& Settings, std::uint8_t Note,
                               bool NoteNameWithFlat, std::u16string_view Text);

// Every check BuildMorseMusicXml makes, without writing the score.
void CheckMorseMusicXml(const TMorseSequence& Sequence, const TMorseSettings& Settings, std::uint8_t Note,
                        std::u16string_view Text);

// The two forms of a sheet music file: the plain document (.musicxml) or compressed (.mxl).
enum class TScoreFormat { sfPlain, sfCompressed };

// The bytes of a sheet music file in Format: BuildMorseMusicXml's score, plain or compressed (the zip
// container with META-INF/container.xml).
std::string BuildMorseMusicXmlFile(TScoreFormat Format, const TMorseSequence& Sequence, const TMorseSettings& Settings,
                                   std::uint8_t Note, bool NoteNameWithFlat, std::u16string_view Text);

// Writes BuildMorseMusicXmlFile's bytes to FileName, replaced only once complete as SaveMorseMidi replaces its file.
void SaveMorseMusicXml(const std::filesystem::path& FileName, TScoreFormat Format, const TMorseSequence& Sequence,
                       const TMorseSettings& Settings, std::uint8_t Note, bool NoteNameWithFlat, std::u16string_view Text);

} // namespace vossik
