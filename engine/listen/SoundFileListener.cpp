// Audio files for the listener: opened on a descriptor (so system errors keep their reason), read in blocks.
#include "SoundFileListener.h"

#include "EngineError.h"
#include "FileError.h"

#include <sndfile.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace vossik {

namespace {

// Frames read per call: a few thousand keep the mixing buffer in the cache.
constexpr sf_count_t BlockFrames = 4096;

struct TSndFileCloser {
    void operator()(SNDFILE* File) const { sf_close(File); }
};
using TSndFile = std::unique_ptr<SNDFILE, TSndFileCloser>;

// Opens FileName for reading; a descriptor that cannot be had is a file error with the system's reason.
// The descriptor belongs to the returned file, or is closed when libsndfile rejects the content.
TSndFile OpenSound(const std::filesystem::path& FileName, SF_INFO& Info, std::string& Reason)
{
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        ThrowFileError("read", FileName, errno);
    Info = {};
    TSndFile File(sf_open_fd(Fd, SFM_READ, &Info, SF_TRUE));
    if (!File) {
        Reason = sf_strerror(nullptr);
        // libsndfile closes the descriptor itself only once it has made a file of it.
        ::close(Fd);
    }
    return File;
}

} // namespace

bool IsSoundFile(const std::filesystem::path& FileName)
{
    SF_INFO Info;
    std::string Reason;
    try {
        return OpenSound(FileName, Info, Reason) != nullptr && Info.channels > 0 && Info.samplerate > 0;
    } catch (const Exception&) {
        return false;
    }
}

THeardMorse ListenToSoundFile(const std::filesystem::path& FileName, const TListenSettings& Settings)
{
    SF_INFO Info;
    std::string Reason;
    const TSndFile File = OpenSound(FileName, Info, Reason);
    if (!File || Info.channels <= 0 || Info.samplerate <= 0)
        throw Exception("Cannot read audio file \"" + FullPath(FileName).string() + "\". " +
                        (Reason.empty() ? std::string("It holds no sound.") : Reason));
    TMorseListener Listener(double(Info.samplerate), Settings);
    const auto Channels = static_cast<std::size_t>(Info.channels);
    std::vector<float> Frames(static_cast<std::size_t>(BlockFrames) * Channels), Mono(static_cast<std::size_t>(BlockFrames));
    for (;;) {
        const sf_count_t Read = sf_readf_float(File.get(), Frames.data(), BlockFrames);
        if (Read <= 0)
            break;
        for (sf_count_t Frame = 0; Frame < Read; ++Frame) {
            float Sum = 0.0f;
            for (std::size_t Channel = 0; Channel < Channels; ++Channel)
                Sum += Frames[static_cast<std::size_t>(Frame) * Channels + Channel];
            Mono[static_cast<std::size_t>(Frame)] = Sum / float(Channels);
        }
        Listener.Feed(Mono.data(), static_cast<std::size_t>(Read));
    }
    if (sf_error(File.get()) != SF_ERR_NO_ERROR)
        throw Exception("Cannot read audio file \"" + FullPath(FileName).string() + "\". " + sf_strerror(File.get()));
    Listener.Finish();
    return {Listener.TakeText(), Listener.TakeUnknown()};
}

} // namespace vossik
