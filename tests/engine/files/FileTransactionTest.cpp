// Tests of the file transaction: nothing shows before the commit, everything at once after it, old permissions kept.
#include "FileTransaction.h"
#include "ScratchFolderTest.h"
#include "SafeFileWriter.h"

#include <fstream>

#include <sys/stat.h>

namespace vossik {
namespace {

namespace fs = std::filesystem;

using FileTransactionTest = testing::TScratchFolderTest;

std::string Contents(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), {}};
}

TEST_F(FileTransactionTest, CommitsAllAtOnceKeepingPermissions)
{
    std::ofstream(Dir / "old.txt") << "old";
    fs::permissions(Dir / "old.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    {
        TFileTransaction Transaction;
        WriteParts(Transaction.Stage(Dir / "old.txt").Fd(), {"new ", "content"}, "old.txt");
        WriteParts(Transaction.Stage(Dir / "fresh.txt").Fd(), {"fresh"}, "fresh.txt");
        EXPECT_EQ(Listing(), std::set<std::string>{"old.txt"});
        EXPECT_EQ(Contents(Dir / "old.txt"), "old");
        Transaction.Commit();
    }
    EXPECT_EQ(Listing(), (std::set<std::string>{"fresh.txt", "old.txt"}));
    EXPECT_EQ(Contents(Dir / "old.txt"), "new content");
    EXPECT_EQ(Contents(Dir / "fresh.txt"), "fresh");
    EXPECT_EQ(fs::status(Dir / "old.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FileTransactionTest, WithoutCommitChangesNothing)
{
    std::ofstream(Dir / "old.txt") << "old";
    {
        TFileTransaction Transaction;
        WriteParts(Transaction.Stage(Dir / "old.txt").Fd(), {"new"}, "old.txt");
        WriteParts(Transaction.Stage(Dir / "fresh.txt").Fd(), {"fresh"}, "fresh.txt");
    }
    EXPECT_EQ(Listing(), std::set<std::string>{"old.txt"});
    EXPECT_EQ(Contents(Dir / "old.txt"), "old");
}

// Saving through a symbolic link replaces the file it points to and keeps the link; the link and its
// file are one target.
TEST_F(FileTransactionTest, LinkAndItsFileAreOneTarget)
{
    std::ofstream(Dir / "real.txt") << "old";
    fs::create_symlink(Dir / "real.txt", Dir / "link.txt");
    SaveFileContents(Dir / "link.txt", {"new"});
    EXPECT_TRUE(fs::is_symlink(Dir / "link.txt"));
    EXPECT_EQ(Contents(Dir / "real.txt"), "new");
    TFileTransaction Transaction;
    Transaction.Stage(Dir / "link.txt");
    EXPECT_THROW(Transaction.Stage(Dir / "real.txt"), Exception);
}

} // namespace
} // namespace vossik
