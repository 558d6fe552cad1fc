// Saves one file through a file transaction, so a failed save never damages the old file.
#include "SafeFileWriter.h"

#include "FileError.h"
#include "FileTransaction.h"

#include <cerrno>

#include <unistd.h>

namespace vossik {

namespace fs = std::filesystem;

void WriteParts(int Fd, std::initializer_list<std::string_view> Parts, const fs::path& Shown)
{
    for (std::string_view Part : Parts) {
        // An empty part makes no system call at all.
        while (!Part.empty()) {
            const ssize_t Written = ::write(Fd, Part.data(), Part.size());
            if (Written < 0) {
                if (errno == EINTR)
                    continue;
                ThrowFileError("write", Shown, errno);
            }
            // A write may take fewer bytes than asked: if 4096 of 10000 are taken, the next pass
            // offers the remaining 5904.
            Part.remove_prefix(static_cast<std::size_t>(Written));
        }
    }
}

void SaveFileContents(const fs::path& FileName, std::initializer_list<std::string_view> Parts)
{
    // Without a stop descriptor, waiting for a pipe's reader never ends in EWriteStopped.
    TFileTransaction Transaction;
    const TStagedFile& File = Transaction.Stage(FileName);
    WriteParts(File.Fd(), Parts, File.Shown());
    // An exception before this point destroys the transaction uncommitted, leaving the target
    // unchanged.
    Transaction.Commit();
}

void SaveFileThrough(const fs::path& FileName, const std::function<void(int Fd)>& Write)
{
    TFileTransaction Transaction;
    // Stage checks the target first, so an unusable one throws before Write runs.
    Write(Transaction.Stage(FileName).Fd());
    Transaction.Commit();
}

} // namespace vossik
