// The copy practice history: where it lives, records appended and read back, a damaged file set aside, the next Koch lesson.
#include "CopyHistory.h"

#include "ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vossik {
namespace {

namespace fs = std::filesystem;

using CopyHistoryTest = testing::TScratchFolderTest;

// Sets environment variables for the test's length and puts the old values back.
class TEnvironment {
public:
    // A null Value removes the variable, so a test can tell unset from empty. The old value is
    // copied into a std::string before the change, because the pointer from getenv may not survive
    // a later setenv or unsetenv.
    void Set(const char* Name, const char* Value)
    {
        const char* Old = std::getenv(Name);
        FOld.emplace_back(Name, Old ? std::optional<std::string>(Old) : std::nullopt);
        if (Value)
            ::setenv(Name, Value, 1);
        else
            ::unsetenv(Name);
    }
    ~TEnvironment()
    {
        // Undone newest first, so a name set twice ends at its first value: with "/a" before
        // Set("/b") and Set("/c"), FOld holds "/a" then "/b", and going backwards restores "/b"
        // and finally "/a".
        for (auto Entry = FOld.rbegin(); Entry != FOld.rend(); ++Entry)
            Entry->second ? ::setenv(Entry->first.c_str(), Entry->second->c_str(), 1) : ::unsetenv(Entry->first.c_str());
    }

private:
    // Name and earlier value in the order of the Set calls; nullopt means the variable did not
    // exist and is to be unset again, not left empty.
    std::vector<std::pair<std::string, std::optional<std::string>>> FOld;
};

TEST(CopyHistory, LivesUnderTheXdgStateFolder)
{
    struct TCase {
        const char* State;
        const char* Expected;
    };
    // Only an absolute XDG_STATE_HOME is used as it stands. Unset, empty and relative values all
    // fall back to .local/state under HOME.
    for (const TCase& Case : {TCase{"/var/state", "/var/state/vossik/copy-history.jsonl"},
                              TCase{nullptr, "/home/ann/.local/state/vossik/copy-history.jsonl"},
                              TCase{"", "/home/ann/.local/state/vossik/copy-history.jsonl"},
                              TCase{"relative/state", "/home/ann/.local/state/vossik/copy-history.jsonl"}}) {
        // Made anew in each round, so its destructor puts the environment back before the next
        // case.
        TEnvironment Environment;
        Environment.Set("HOME", "/home/ann");
        Environment.Set("XDG_STATE_HOME", Case.State);
        EXPECT_EQ(CopyHistoryFile(), fs::path(Case.Expected)) << (Case.State ? Case.State : "unset");
    }
}

TCopySession Session(std::optional<int> Lesson, int Accuracy)
{
    TCopySession Made;
    Made.Date = "2026-12-16T20:00:00+0000";
    Made.Material = "--koch auto --copy";
    Made.KochLesson = Lesson;
    Made.WPM = 20;
    Made.AccuracyPercent = Accuracy;
    Made.Sent = 10;
    // Integer division makes whole errors out of 10 sent: 80 % gives 2, 95 % gives 10 - 9 = 1.
    Made.Errors = 10 - Accuracy / 10;
    // Five sent and one missed for K, five and none for Ж, whatever Accuracy says. The Cyrillic
    // key makes the round trip cover a character outside ASCII.
    Made.PerCharacter = {{"K", {5, 1}}, {"Ж", {5, 0}}};
    return Made;
}

TEST_F(CopyHistoryTest, SessionsAreAppendedAndReadBack)
{
    const fs::path File = Dir / "state" / "vossik" / "copy-history.jsonl";
    // A file that does not exist yet reads as an empty history.
    EXPECT_TRUE(ReadCopyHistory(File).Sessions.empty());
    AppendCopySession(File, Session(2, 80));
    AppendCopySession(File, Session(std::nullopt, 95));
    // The first append created the missing folders, with access for the owner alone (0700).
    EXPECT_EQ(fs::status(File.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

    const TCopyHistory History = ReadCopyHistory(File);
    EXPECT_EQ(History.Warning, "");
    ASSERT_EQ(History.Sessions.size(), 2u);
    EXPECT_EQ(History.Sessions[0].KochLesson, 2);
    EXPECT_EQ(History.Sessions[1].KochLesson, std::nullopt);
    EXPECT_EQ(History.Sessions[1].AccuracyPercent, 95);
    EXPECT_EQ(History.Sessions[0].PerCharacter, Session(2, 80).PerCharacter);
    // K was missed once in five in both sessions, so 2 of 10 gives 0.2.
    EXPECT_DOUBLE_EQ(MissRates(History).at("K"), 0.2);

    std::ostringstream Table;
    PrintCopyHistory(History, Table);
    // A session without a Koch lesson shows a dash in that column.
    EXPECT_EQ(Table.str(), "Date                      Lesson  WPM   Accuracy\n"
                           "2026-12-16T20:00:00+0000  2       20    80%\n"
                           "2026-12-16T20:00:00+0000  -       20    95%\n");
}

// A history that cannot be read is kept under another name, never overwritten, and a new one begins.
TEST_F(CopyHistoryTest, DamagedHistoryIsSetAside)
{
    const fs::path File = Dir / "copy-history.jsonl";
    AppendCopySession(File, Session(3, 90));
    std::ofstream(File, std::ios::app) << "{\"date\": \"cut off";
    const TCopyHistory History = ReadCopyHistory(File);
    // One bad line costs the whole history: the intact first record is not returned either.
    EXPECT_TRUE(History.Sessions.empty());
    // Reading alone does the renaming, so the folder holds just the file set aside until the next
    // append makes a new one.
    ASSERT_EQ(Listing().size(), 1u);
    const std::string Aside = *Listing().begin();
    EXPECT_TRUE(Aside.starts_with("copy-history.jsonl.damaged-")) << Aside;
    EXPECT_EQ(History.Warning, "The practice history \"" + File.string() + "\" is damaged (line 2); it was kept as \"" +
                                   (Dir / Aside).string() + "\" and a new history begins.");
    AppendCopySession(File, Session(3, 50));
    EXPECT_EQ(ReadCopyHistory(File).Sessions.size(), 1u);
}

TEST(CopyHistory, NextKochLesson)
{
    struct TCase {
        const char* Name;
        std::vector<TCopySession> Sessions;
        int Expected;
    };
    // Lesson 2 is the start, and 90 % is enough to move on while 89 % repeats the lesson. A
    // session without a lesson is passed over, so lesson 6 at 70 % stays at 6. The last lesson, 41
    // here, is passed in by the caller and not exceeded.
    const TCase Cases[] = {
        {"NoHistory", {}, 2},
        {"BelowTheBar", {Session(5, 89)}, 5},
        {"AtTheBar", {Session(5, 90)}, 6},
        {"LastKochSessionCounts", {Session(5, 95), Session(6, 70), Session(std::nullopt, 100)}, 6},
        {"NoFurtherThanTheOrder", {Session(41, 100)}, 41},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(NextKochLesson(TCopyHistory{Case.Sessions, {}}, 41), Case.Expected) << Case.Name;
}

} // namespace
} // namespace vossik
