// Audio files saved and checked in the type their extension names, for tests that pick a type by its file name.
#pragma once

#include "FileExtension.h"
#include "MorseAudio.h"

namespace vossik::testing {

inline int AudioFormatByName(const std::filesystem::path& FileName)
{
    return AudioFileFormat(LowerCaseExtension(FileName));
}

inline void SaveAudioByName(const std::filesystem::path& FileName, const TMorseSequence& Sequence, std::uint8_t Note,
                            const TAudioSettings& Settings, const TAudioProgress& Progress = {})
{
    SaveMorseAudio(FileName, AudioFormatByName(FileName), Sequence, Note, Settings, Progress);
}

inline void CheckAudioByName(const std::filesystem::path& FileName, const TMorseSequence& Sequence, std::uint8_t Note,
                             const TAudioSettings& Settings)
{
    CheckMorseAudio(FileName, AudioFormatByName(FileName), Sequence, Note, Settings);
}

} // namespace vossik::testing
