// Saving under faults of the file system: a full disk, a read-only folder, a target that is a folder. The previous file must survive byte for byte and no temporary file may stay behind.
#include "MorseEngine.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sched.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

namespace fs = std::filesystem;
using namespace vossik;

namespace {

std::string ReadAll(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), {}};
}

void WriteAll(const fs::path& Path, const std::string& Bytes)
{
    std::ofstream(Path, std::ios::binary) << Bytes;
}

std::set<std::string> Listing(const fs::path& Dir)
{
    std::set<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(Dir))
        Names.insert(Entry.path().filename().string());
    return Names;
}

// A sequence whose file takes about 8 bytes per tone: long enough to overflow a small disk.
TMorseSequence LongSequence() { return BuildMorseSequence(std::u16string(4000, u'0')); }

// Mounts a small tmpfs in a mount namespace of this process alone, so nothing outlives the test
// even if it crashes. Needs root; without it the caller falls back to other means.
std::optional<fs::path> MountPrivateTmpfs(const std::string& Options)
{
    static const bool Private = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!Private)
        return std::nullopt;
    const fs::path Dir = fs::temp_directory_path() / ("vossik-fs-" + std::to_string(getpid()) + "-" + std::to_string(std::rand()));
    fs::create_directories(Dir);
    if (mount("tmpfs", Dir.c_str(), "tmpfs", 0, Options.c_str()) != 0)
        return std::nullopt;
    return Dir;
}

class SaveFaults : public testing::Test {
protected:
    const std::string OldBytes = "previous file the user must not lose";

    // Saving must fail, leave the old file as it was and leave nothing else behind.
    void ExpectFailedSaveKeepsOldFile(const fs::path& Dir, const fs::path& Target)
    {
        const std::set<std::string> Before = Listing(Dir);
        EXPECT_THROW(SaveMorseMidi(Target, LongSequence(), 77), Exception);
        EXPECT_EQ(ReadAll(Target), OldBytes);
        EXPECT_EQ(Listing(Dir), Before);
    }
};

TEST_F(SaveFaults, FullFileSystemKeepsThePreviousFile)
{
    if (const auto Dir = MountPrivateTmpfs("size=64k")) {
        WriteAll(*Dir / "song.mid", OldBytes);
        // Leave a few kilobytes free: the header fits, the track does not.
        WriteAll(*Dir / "filler", std::string(48 * 1024, 'x'));
        ExpectFailedSaveKeepsOldFile(*Dir, *Dir / "song.mid");
        umount2(Dir->c_str(), MNT_DETACH);
        return;
    }
    // Without a mount of our own, a file-size limit makes the write fail the same way.
    const fs::path Dir = fs::temp_directory_path() / ("vossik-fsize-" + std::to_string(getpid()));
    fs::create_directories(Dir);
    WriteAll(Dir / "song.mid", OldBytes);
    rlimit Old{};
    getrlimit(RLIMIT_FSIZE, &Old);
    rlimit Small = Old;
    Small.rlim_cur = 4096;
    auto* PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &Small);
    ExpectFailedSaveKeepsOldFile(Dir, Dir / "song.mid");
    setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, PreviousHandler);
    fs::remove_all(Dir);
}

TEST_F(SaveFaults, ReadOnlyFolderKeepsThePreviousFile)
{
    if (const auto Dir = MountPrivateTmpfs("size=1m")) {
        WriteAll(*Dir / "song.mid", OldBytes);
        ASSERT_EQ(mount(nullptr, Dir->c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        ExpectFailedSaveKeepsOldFile(*Dir, *Dir / "song.mid");
        umount2(Dir->c_str(), MNT_DETACH);
        return;
    }
    if (geteuid() == 0)
        GTEST_SKIP() << "root without a mount namespace: a read-only folder cannot be made";
    const fs::path Dir = fs::temp_directory_path() / ("vossik-ro-" + std::to_string(getpid()));
    fs::create_directories(Dir);
    WriteAll(Dir / "song.mid", OldBytes);
    fs::permissions(Dir, fs::perms::owner_read | fs::perms::owner_exec);
    ExpectFailedSaveKeepsOldFile(Dir, Dir / "song.mid");
    fs::permissions(Dir, fs::perms::owner_all);
    fs::remove_all(Dir);
}

TEST_F(SaveFaults, TargetThatIsAFolderIsRefusedAndLeftAlone)
{
    const fs::path Dir = fs::temp_directory_path() / ("vossik-dir-" + std::to_string(getpid()));
    fs::create_directories(Dir / "song.mid");
    WriteAll(Dir / "song.mid" / "inside", OldBytes);
    const std::set<std::string> Before = Listing(Dir);
    try {
        SaveMorseMidi(Dir / "song.mid", LongSequence(), 77);
        ADD_FAILURE() << "saving onto a folder succeeded";
    } catch (const Exception& E) {
        EXPECT_NE(std::string(E.what()).find((Dir / "song.mid").string()), std::string::npos) << E.what();
    }
    EXPECT_TRUE(fs::is_directory(Dir / "song.mid"));
    EXPECT_EQ(ReadAll(Dir / "song.mid" / "inside"), OldBytes);
    EXPECT_EQ(Listing(Dir), Before);
    fs::remove_all(Dir);
}

} // namespace
