// Saves a file through a temporary beside it and a rename, so a failed save never damages the old file.
#include "SafeFileWriter.h"

#include "FileError.h"

#include <cerrno>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vossik {

namespace fs = std::filesystem;

namespace {

// Owns an open file descriptor.
class TFileHandle {
public:
    explicit TFileHandle(int Fd) : FFd(Fd) {}
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    ~TFileHandle()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    int Get() const { return FFd; }
    // Closing can report a delayed write error, so the caller sees its result.
    int Close()
    {
        const int Result = ::close(FFd);
        FFd = -1;
        return Result;
    }

private:
    int FFd;
};

// Creates a file under a fresh name in Target's folder and returns its descriptor; Path receives the name.
int CreateBeside(const fs::path& Target, const fs::path& Shown, fs::path& Path)
{
    std::random_device Random;
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        Path = Target.parent_path() / (".vossik-" + std::to_string(Random()) + ".tmp");
        // 0666 lets the user's umask decide the bits of a new file, as for any other created file.
        const int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd >= 0)
            return Fd;
        if (errno != EEXIST)
            break;
    }
    ThrowFileError("create", Shown, errno);
}

// A file beside the target that is removed again unless it was renamed into place.
class TTemporaryFile {
public:
    TTemporaryFile(const fs::path& Target, const fs::path& Shown) : FHandle(CreateBeside(Target, Shown, FPath)) {}
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    ~TTemporaryFile()
    {
        if (!FRenamed)
            ::unlink(FPath.c_str());
    }
    const fs::path& Path() const { return FPath; }
    int Fd() const { return FHandle.Get(); }
    int Close() { return FHandle.Close(); }
    void MarkRenamed() { FRenamed = true; }

private:
    fs::path FPath; // declared before FHandle: CreateBeside fills it while FHandle is built
    TFileHandle FHandle;
    bool FRenamed = false;
};

void WriteAll(int Fd, std::initializer_list<std::string_view> Parts, const fs::path& Shown)
{
    for (std::string_view Part : Parts) {
        while (!Part.empty()) {
            const ssize_t Written = ::write(Fd, Part.data(), Part.size());
            if (Written < 0) {
                if (errno == EINTR)
                    continue;
                ThrowFileError("write", Shown, errno);
            }
            Part.remove_prefix(static_cast<std::size_t>(Written));
        }
    }
}

// Writes the new content through Write, given the open file, its path and the path shown in messages.
using TContentWriter = std::function<void(int Fd, const fs::path& Path, const fs::path& Shown)>;

void SaveFile(const fs::path& FileName, const TContentWriter& Write)
{
    const fs::path Shown = FullPath(FileName);
    // Saving through a symbolic link updates the file it points to and keeps the link.
    fs::path Target = Shown;
    std::error_code Error;
    if (fs::is_symlink(Target, Error)) {
        const fs::path Resolved = fs::weakly_canonical(Target, Error);
        if (!Error)
            Target = Resolved;
    }

    struct stat Old;
    const bool Exists = ::stat(Target.c_str(), &Old) == 0;
    if (Exists && !S_ISREG(Old.st_mode)) {
        // Devices and pipes cannot be replaced by a rename; a directory fails here with its own reason.
        TFileHandle File(::open(Target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (File.Get() < 0)
            ThrowFileError("create", Shown, errno);
        Write(File.Get(), Target, Shown);
        if (File.Close() != 0)
            ThrowFileError("write", Shown, errno);
        return;
    }

    // A rename would replace a file that the user may not write to; refuse it as opening it would.
    if (Exists && ::access(Target.c_str(), W_OK) != 0)
        ThrowFileError("create", Shown, errno);
    TTemporaryFile Temporary(Target, Shown);
    const int Fd = Temporary.Fd();
    if (Exists && ::fchmod(Fd, Old.st_mode & 07777) != 0)
        ThrowFileError("create", Shown, errno);
    Write(Fd, Temporary.Path(), Shown);
    // The descriptor reaches the same file as any other writer's, so this flushes their data too.
    if (::fsync(Fd) != 0 || Temporary.Close() != 0)
        ThrowFileError("write", Shown, errno);
    if (::rename(Temporary.Path().c_str(), Target.c_str()) != 0)
        ThrowFileError("create", Shown, errno);
    Temporary.MarkRenamed();
}

} // namespace

void SaveFileContents(const fs::path& FileName, std::initializer_list<std::string_view> Parts)
{
    SaveFile(FileName, [&](int Fd, const fs::path&, const fs::path& Shown) { WriteAll(Fd, Parts, Shown); });
}

void SaveFileThrough(const fs::path& FileName, const std::function<void(const fs::path& Path)>& Write)
{
    SaveFile(FileName, [&](int, const fs::path& Path, const fs::path&) { Write(Path); });
}

} // namespace vossik
