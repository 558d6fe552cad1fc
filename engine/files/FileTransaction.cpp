// Writes several files as one: staged without a name beside each target, linked and renamed into place together.
#include "FileTransaction.h"

#include "FileError.h"

#include <cerrno>
#include <random>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vossik {

namespace fs = std::filesystem;

namespace {

// Owns an open file descriptor.
class TFd {
public:
    explicit TFd(int Fd = -1) : FFd(Fd) {}
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd() { Reset(); }
    int Get() const { return FFd; }
    void Reset(int Fd = -1)
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = Fd;
    }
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

// A hidden name in Folder that no file has yet, tried by Make until it does not report EEXIST; -1 with
// errno set when Make fails otherwise.
template <typename TMake>
int WithFreshName(const fs::path& Folder, fs::path& Name, TMake Make)
{
    std::random_device Random;
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        Name = Folder / (".vossik-" + std::to_string(Random()) + ".tmp");
        const int Result = Make(Name);
        if (Result >= 0 || errno != EEXIST)
            return Result;
    }
    return -1;
}

// Waits at most TimeoutMs for Fd (if not -1) to take more data or for StopFd (if not -1) to become
// readable; true when StopFd did.
bool WaitUnlessStopped(int Fd, int StopFd, int TimeoutMs)
{
    pollfd Watched[2] = {{Fd, POLLOUT, 0}, {StopFd, POLLIN, 0}};
    return ::poll(Watched, 2, TimeoutMs) > 0 && (Watched[1].revents & POLLIN) != 0;
}

// While it lives, a pipe whose reader went away makes a write fail with EPIPE, reported with the file's
// name, instead of ending the process by SIGPIPE; a SIGPIPE raised meanwhile is taken back.
class TBrokenPipeAsError {
public:
    TBrokenPipeAsError()
    {
        sigemptyset(&FPipe);
        sigaddset(&FPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &FPipe, &FPrevious);
    }
    TBrokenPipeAsError(const TBrokenPipeAsError&) = delete;
    TBrokenPipeAsError& operator=(const TBrokenPipeAsError&) = delete;
    ~TBrokenPipeAsError()
    {
        const timespec Now{};
        while (sigtimedwait(&FPipe, nullptr, &Now) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &FPrevious, nullptr);
    }

private:
    sigset_t FPipe, FPrevious;
};

// The system's own limit on the symbolic links one lookup follows (Linux's MAXSYMLINKS).
constexpr int MaxLinkHops = 40;

// The file that Path names once the symbolic links that lead to it are followed, so that a save through a
// link writes that file (creating it where the link dangles) and the link stays. Each link's text counts
// from the link's own folder. Only regular files and missing ones are followed by hand: devices, pipes and
// folders are opened through the system, whose /proc links to pipes name no path; a path the system
// cannot look up is left to the caller, which reports the system's reason (ELOOP for a loop).
fs::path LinkedFile(const fs::path& Path)
{
    struct stat Final;
    if (::stat(Path.c_str(), &Final) == 0 ? !S_ISREG(Final.st_mode) : errno != ENOENT)
        return Path;
    fs::path File = Path;
    for (int Hops = 0;; ++Hops) {
        struct stat Link;
        if (::lstat(File.c_str(), &Link) != 0 || !S_ISLNK(Link.st_mode))
            return File;
        if (Hops == MaxLinkHops)
            ThrowFileError("create", Path, ELOOP);
        std::error_code Error;
        const fs::path Text = fs::read_symlink(File, Error);
        if (Error)
            ThrowFileError("create", Path, Error.value());
        File = File.parent_path() / Text;
    }
}

[[noreturn]] void ThrowStopped(const fs::path& Shown)
{
    throw EWriteStopped("Writing stopped; \"" + Shown.string() + "\" was not written.");
}

} // namespace

class TFileTransaction::TEntry : public TStagedFile {
public:
    TEntry(fs::path Shown, fs::path Target) : TStagedFile(std::move(Shown)), Target(std::move(Target)) {}
    ~TEntry() override
    {
        if (!NamedTemporary.empty() && !Committed)
            ::unlink(NamedTemporary.c_str());
    }
    int Fd() const override { return Content.Get(); }

    fs::path Target;
    // The file as the duplicate check knows it: its device and inode, or for a new one its canonical path.
    dev_t Device = 0;
    ino_t Inode = 0;
    fs::path CanonicalNew;
    // The old file's permission bits, kept by the replacement.
    mode_t OldMode = 0;
    bool Replaces = false;
    TFd Content;
    // Set once the content has a name: the hidden name where O_TMPFILE is missing, or the link made at the commit.
    fs::path NamedTemporary;
    // A device or pipe target, open for the copy at the commit.
    bool ToStream = false;
    TFd Stream;
    bool Committed = false;

    bool SameFileAs(const TEntry& Other) const
    {
        return CanonicalNew.empty() ? Other.CanonicalNew.empty() && Device == Other.Device && Inode == Other.Inode
                                    : CanonicalNew == Other.CanonicalNew;
    }

    // Opens a file without a name in Folder, or else one under a hidden name.
    void OpenContent(const fs::path& Folder)
    {
        // 0666 lets the user's umask decide the bits of a new file, as for any other created file.
        Content.Reset(::open(Folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
        if (Content.Get() < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
            Content.Reset(WithFreshName(Folder, NamedTemporary, [](const fs::path& Name) {
                return ::open(Name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            }));
        if (Content.Get() < 0) {
            NamedTemporary.clear();
            ThrowFileError("create", Shown(), errno);
        }
    }

    // Opens the device or pipe without blocking; a pipe without a reader is waited for until StopFd says stop.
    void OpenStream(int StopFd, bool IsPipe)
    {
        for (;;) {
            Stream.Reset(::open(Target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            if (Stream.Get() >= 0)
                break;
            if (errno == ENXIO && IsPipe) {
                if (WaitUnlessStopped(-1, StopFd, 100))
                    ThrowStopped(Shown());
            } else if (errno != EINTR) {
                ThrowFileError("create", Shown(), errno);
            }
        }
        if (::isatty(Stream.Get()))
            throw Exception("Cannot write file \"" + Shown().string() +
                            "\". It is a terminal, which cannot take a binary file; redirect it to a file or a pipe.");
    }

    // Copies the staged content to the device or pipe, waiting while a pipe is full.
    void CopyToStream(int StopFd)
    {
        const TBrokenPipeAsError BrokenPipe;
        char Buffer[65536];
        for (off_t Offset = 0;;) {
            const ssize_t Read = ::pread(Content.Get(), Buffer, sizeof Buffer, Offset);
            if (Read < 0 && errno == EINTR)
                continue;
            if (Read < 0)
                ThrowFileError("write", Shown(), errno);
            if (Read == 0)
                break;
            for (ssize_t Done = 0; Done < Read;) {
                const ssize_t Written = ::write(Stream.Get(), Buffer + Done, static_cast<std::size_t>(Read - Done));
                if (Written >= 0)
                    Done += Written;
                else if (errno == EAGAIN) {
                    if (WaitUnlessStopped(Stream.Get(), StopFd, -1))
                        ThrowStopped(Shown());
                } else if (errno != EINTR)
                    ThrowFileError("write", Shown(), errno);
            }
            Offset += Read;
        }
        if (Stream.Close() != 0)
            ThrowFileError("write", Shown(), errno);
    }

    // Gives the unnamed content a hidden name beside the target, for the rename.
    void LinkBeside()
    {
        if (!NamedTemporary.empty())
            return;
        const std::string Source = OpenPath();
        if (WithFreshName(Target.parent_path(), NamedTemporary, [&Source](const fs::path& Name) {
                return ::linkat(AT_FDCWD, Source.c_str(), AT_FDCWD, Name.c_str(), AT_SYMLINK_FOLLOW);
            }) != 0) {
            NamedTemporary.clear();
            ThrowFileError("create", Shown(), errno);
        }
    }
};

TFileTransaction::TFileTransaction(int StopFd) : FStopFd(StopFd) {}

TFileTransaction::~TFileTransaction() = default;

TStagedFile& TFileTransaction::Stage(const fs::path& FileName)
{
    const fs::path Shown = FullPath(FileName);
    const fs::path Target = LinkedFile(Shown);
    auto Entry = std::make_unique<TEntry>(Shown, Target);

    struct stat Old;
    bool IsStream = false, IsPipe = false;
    if (::stat(Target.c_str(), &Old) == 0) {
        if (S_ISDIR(Old.st_mode))
            ThrowFileError("create", Shown, EISDIR);
        IsStream = !S_ISREG(Old.st_mode);
        IsPipe = S_ISFIFO(Old.st_mode);
        // A rename would replace a file that the user may not write to; refuse it as opening it would.
        if (!IsStream && ::access(Target.c_str(), W_OK) != 0)
            ThrowFileError("create", Shown, errno);
        Entry->Device = Old.st_dev;
        Entry->Inode = Old.st_ino;
        Entry->OldMode = Old.st_mode & 07777;
        Entry->Replaces = !IsStream;
    } else if (errno != ENOENT) {
        ThrowFileError("create", Shown, errno);
    } else {
        struct stat Folder;
        if (::stat(Target.parent_path().c_str(), &Folder) != 0)
            ThrowFileError("create", Shown, errno);
        if (!S_ISDIR(Folder.st_mode))
            ThrowFileError("create", Shown, ENOTDIR);
        if (::access(Target.parent_path().c_str(), W_OK | X_OK) != 0)
            ThrowFileError("create", Shown, errno);
        std::error_code Error;
        Entry->CanonicalNew = fs::weakly_canonical(Target, Error);
        if (Error)
            Entry->CanonicalNew = Target;
    }
    for (const auto& Earlier : FEntries)
        if (Entry->SameFileAs(*Earlier))
            throw Exception("The file \"" + Shown.string() + "\" is given more than once; give each file once.");

    Entry->ToStream = IsStream;
    if (IsStream) {
        Entry->OpenStream(FStopFd, IsPipe);
        Entry->OpenContent(fs::temp_directory_path());
    } else {
        Entry->OpenContent(Target.parent_path());
        if (Entry->Replaces && ::fchmod(Entry->Fd(), Entry->OldMode) != 0)
            ThrowFileError("create", Shown, errno);
    }
    FEntries.push_back(std::move(Entry));
    return *FEntries.back();
}

void TFileTransaction::Commit()
{
    // Everything that can fail comes before the first rename, so a failure leaves every target as it was.
    for (const auto& Entry : FEntries) {
        if (Entry->ToStream)
            continue;
        if (::fsync(Entry->Fd()) != 0)
            ThrowFileError("write", Entry->Shown(), errno);
        Entry->LinkBeside();
    }
    for (const auto& Entry : FEntries)
        if (Entry->ToStream)
            Entry->CopyToStream(FStopFd);
    for (const auto& Entry : FEntries) {
        if (Entry->ToStream)
            continue;
        if (::rename(Entry->NamedTemporary.c_str(), Entry->Target.c_str()) != 0)
            ThrowFileError("create", Entry->Shown(), errno);
        Entry->Committed = true;
    }
}

} // namespace vossik
