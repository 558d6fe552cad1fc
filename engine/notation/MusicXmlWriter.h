// Sheet music of a Musical-mode sequence as MusicXML: the exact rhythm in bars, the letters as lyrics.
#pragma once

#include "MorseSequence.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vossik {

// A pitch as notation writes it: a letter from A to G, raised (1) or lowered (-1) by a semitone or
// natural (0), in an octave that starts at C.
struct TPitchName {
    char Step;
    int Alter;
    int Octave;
};

// The MIDI key that a pitch sounds (60 is C4); the letter's octave holds, so B#3 is 60 and Cb4 is 59.
// Not range-checked: a far octave gives a key beyond the MIDI range.
std::int64_t PitchKey(const TPitchName& Name);

// How the tones' pitch is written: as the user named it (B#3 stays B sharp in octave 3, not C4), or
// else with flats or with sharps for the black keys.
struct TNoteSpelling {
    bool WithFlat = false;
    std::optional<TPitchName> Named;
};

// A MusicXML 4.0 score-partwise document of the sequence built from Text under Settings: one part, 480
// divisions per quarter note, the time signature and tempo, one measure per bar up to the bar of the last
// tone's end, filled with rests. Each tone sounds at Note, spelled as Spelling says, from its start tick for its length, written as standard note values tied where they cross a
// bar line or a beat the notation must show. The character of each tone stands as a lyric under its first
// tone; the first line of Text that is not blank, at most 60 characters, is the title.
// Throws EArgumentException outside Musical mode, ERangeError for a sequence no Musical-mode build
// gives or a key outside C0 (12) to G9 (127), EArgumentException for a named pitch that is not Note.
std::string BuildMorseMusicXml(const TMorseSequence& Sequence, const TMorseSettings& Settings, std::uint8_t Note,
                               const TNoteSpelling& Spelling, std::u16string_view Text);

// Every check BuildMorseMusicXml makes, without writing the score.
void CheckMorseMusicXml(const TMorseSequence& Sequence, const TMorseSettings& Settings, std::uint8_t Note,
                        std::u16string_view Text);

// The two forms of a sheet music file: the plain document (.musicxml) or compressed (.mxl).
enum class TScoreFormat { sfPlain, sfCompressed };

// The bytes of a sheet music file in Format: BuildMorseMusicXml's score, plain or compressed (the zip
// container with META-INF/container.xml).
std::string BuildMorseMusicXmlFile(TScoreFormat Format, const TMorseSequence& Sequence, const TMorseSettings& Settings,
                                   std::uint8_t Note, const TNoteSpelling& Spelling, std::u16string_view Text);

// Writes BuildMorseMusicXmlFile's bytes to FileName, replaced only once complete as SaveMorseMidi replaces its file.
void SaveMorseMusicXml(const std::filesystem::path& FileName, TScoreFormat Format, const TMorseSequence& Sequence,
                       const TMorseSettings& Settings, std::uint8_t Note, const TNoteSpelling& Spelling, std::u16string_view Text);

} // namespace vossik
