// Writes several files as one: each to a temporary first, and all of them into place only once every one is complete.
#pragma once

#include "EngineError.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vossik {

// The writing was stopped through the transaction's stop descriptor; no file was changed.
class EWriteStopped : public Exception {
public:
    using Exception::Exception;
};

// One target of a transaction: where its new content goes until the commit.
class TStagedFile {
public:
    virtual ~TStagedFile() = default;
    // The descriptor to write the whole new content to: open for reading and writing, positioned at 0,
    // owned by the transaction (a writer must not close it).
    virtual int Fd() const = 0;
    // The same file for libraries that open files by name ("/proc/self/fd/N").
    std::string OpenPath() const { return "/proc/self/fd/" + std::to_string(Fd()); }
    // The target's full path, as messages name it.
    const std::filesystem::path& Shown() const { return FShown; }

protected:
    explicit TStagedFile(std::filesystem::path Shown) : FShown(std::move(Shown)) {}

private:
    std::filesystem::path FShown;
};

// Stages files one by one, then commits them all. Staging checks the target first: its folder exists and
// may be written, it is not a directory nor a terminal, and no earlier target of the transaction is the
// same file. A symbolic link, or a chain of them, stands for the file it names: that file is staged and
// replaced (created where the link dangles) and the link stays. A regular file (or a new one) is staged as
// a file without a name in the target's folder (O_TMPFILE, so a crash leaves nothing behind; where the file
// system lacks it, a hidden temporary name that every failure removes), so the rename stays on its file
// system. Devices and pipes, which cannot be replaced, are staged in the temporary folder and copied to the
// target at the commit. Until the commit no target changes; a transaction destroyed without a commit leaves
// every file as it was. Failures throw Exception naming the full path and the system's reason.
class TFileTransaction {
public:
    // StopFd becomes readable when the writing should stop (a stop signal's wake-up pipe), or is -1:
    // waiting for a pipe's reader, and copying into a pipe, then end with EWriteStopped.
    explicit TFileTransaction(int StopFd = -1);
    ~TFileTransaction();
    TFileTransaction(const TFileTransaction&) = delete;
    TFileTransaction& operator=(const TFileTransaction&) = delete;

    // Checks FileName and stages its new content; the reference lives as long as the transaction.
    TStagedFile& Stage(const std::filesystem::path& FileName);
    // Flushes every staged file to disk, copies the devices' and pipes' content to them, then moves every
    // other file into place, replacing the old one atomically and keeping its permission bits.
    void Commit();

    class TEntry;

private:
    int FStopFd;
    std::vector<std::unique_ptr<TEntry>> FEntries;
};

} // namespace vossik
