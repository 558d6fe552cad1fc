// Mono audio files written through libsndfile to a file descriptor: the types it can write and the writer.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vossik {

// The extensions, in lower case and without the dot, of the types libsndfile writes here in mono: those
// that take 16-bit samples, Ogg Vorbis (.ogg, .oga), Ogg Opus (.opus) and MP3 (.mp3). Sorted.
std::vector<std::string> SndFileExtensions();

// libsndfile's format (type and encoding) for an extension from SndFileExtensions, or 0 for another.
int SndFileFormat(const std::string& Extension);

// One mono file being written into an open file descriptor, which stays open when the writer ends.
// The file is complete only once Close has returned.
class TSndFileWriter {
public:
    // Throws Exception with libsndfile's reason when it cannot start such a file at that rate.
    TSndFileWriter(int Fd, int Format, std::int32_t SampleRate);
    TSndFileWriter(const TSndFileWriter&) = delete;
    TSndFileWriter& operator=(const TSndFileWriter&) = delete;
    ~TSndFileWriter();
    // Throws Exception with libsndfile's reason when the samples cannot be written.
    void Write(const std::int16_t* Samples, std::size_t Frames);
    // Finishes the header and the encoding; throws Exception with libsndfile's reason on failure.
    void Close();

private:
    SNDFILE* FFile;
};

} // namespace vossik
