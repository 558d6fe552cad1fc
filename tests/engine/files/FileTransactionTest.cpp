// Tests of the file transaction: nothing shows before the commit, everything at once after it, old permissions kept.
#include "FileTransaction.h"
#include "ScratchFolderTest.h"
#include "SafeFileWriter.h"

#include <fstream>
#include <string>
#include <utility>
#include <vector>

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

// Saving through links writes the file they lead to, created where the last one dangles, with each link's
// text counted from its own folder; the links stay, and nothing changes before the commit.
TEST_F(FileTransactionTest, LinksLeadToTheFileTheyName)
{
    struct TCase {
        const char* Name;
        std::vector<std::string> Folders, OldFiles;  // files hold "old", with mode 0640
        std::vector<std::pair<std::string, std::string>> Links; // name, text
        std::string Written; // the file that gets the content, or empty when the save fails with Error
        std::string Error;
    };
    const TCase Cases[] = {
        {"Dangling", {}, {}, {{"out.flac", "new.wav"}}, "new.wav", ""},
        {"ToAnExistingFile", {}, {"real.wav"}, {{"out.flac", "real.wav"}}, "real.wav", ""},
        {"RelativeIntoAnotherFolder", {"a", "b"}, {}, {{"a/out.flac", "../b/new.wav"}}, "b/new.wav", ""},
        {"ChainThroughAFolder", {"sub"}, {"sub/real.wav"}, {{"out.flac", "sub/link.wav"}, {"sub/link.wav", "real.wav"}},
         "sub/real.wav", ""},
        {"DanglingChain", {"sub"}, {}, {{"out.flac", "sub/link.wav"}, {"sub/link.wav", "../new.wav"}}, "new.wav", ""},
        {"Loop", {}, {}, {{"out.flac", "loop.wav"}, {"loop.wav", "out.flac"}}, "",
         "Cannot create file \"DIR/out.flac\". Too many levels of symbolic links"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        fs::remove_all(Dir);
        fs::create_directory(Dir);
        for (const std::string& Folder : Case.Folders)
            fs::create_directory(Dir / Folder);
        for (const std::string& File : Case.OldFiles) {
            std::ofstream(Dir / File) << "old";
            fs::permissions(Dir / File, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        }
        for (const auto& [Link, Text] : Case.Links)
            fs::create_symlink(Text, Dir / Link);
        const std::set<std::string> Before = Listing();
        const fs::path Out = Dir / Case.Links.front().first;

        if (Case.Written.empty()) {
            try {
                SaveFileContents(Out, {"new"});
                ADD_FAILURE() << "saved";
            } catch (const Exception& Error) {
                std::string Expected = Case.Error;
                Expected.replace(Expected.find("DIR"), 3, Dir.string());
                EXPECT_EQ(Error.what(), Expected);
            }
            EXPECT_EQ(Listing(), Before);
            continue;
        }
        {
            TFileTransaction Transaction;
            WriteParts(Transaction.Stage(Out).Fd(), {"new"}, Out);
            // The link and the file it leads to are one target.
            EXPECT_THROW(Transaction.Stage(Dir / Case.Written), Exception);
            EXPECT_EQ(Listing(), Before);
        }
        EXPECT_EQ(Listing(), Before);
        SaveFileContents(Out, {"new"});
        EXPECT_EQ(Contents(Dir / Case.Written), "new");
        if (!Case.OldFiles.empty()) {
            EXPECT_EQ(fs::status(Dir / Case.Written).permissions(),
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        }
        for (const auto& [Link, Text] : Case.Links) {
            EXPECT_TRUE(fs::is_symlink(Dir / Link)) << Link;
            EXPECT_EQ(fs::read_symlink(Dir / Link), Text) << Link;
        }
        std::set<std::string> After = Before;
        After.insert(Case.Written);
        EXPECT_EQ(Listing(), After);
    }
}

} // namespace
} // namespace vossik
