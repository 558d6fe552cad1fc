// Morse from an audio file of any type libsndfile reads: WAV, FLAC, Ogg, Opus, MP3 and the rest.
#pragma once

#include "MorseListener.h"

#include <filesystem>

namespace vossik {

// Whether libsndfile recognises the file's content as audio (a text file is not). False for a file that
// cannot be opened, so the caller's own reading reports why.
bool IsSoundFile(const std::filesystem::path& FileName);

// Decodes the whole file: channels mixed to mono, at its own sample rate. Throws Exception with the file's
// full name and the reason when it cannot be opened or is not audio libsndfile can read.
THeardMorse ListenToSoundFile(const std::filesystem::path& FileName, const TListenSettings& Settings);

} // namespace vossik
