// The copy trainer as a learner meets it: vossik-cli --copy in a pseudo-terminal, heard through a private PulseAudio.
#include "BandMeasures.h"
#include "MorseEngine.h"
#include "PulseServer.h"
#include "ToneEdges.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vossik::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// vossik-cli on the far side of a pseudo-terminal: what it prints is read as a terminal shows it, and
// what is typed reaches it as keys do, Ctrl+C included.
class TTerminalSession {
public:
    explicit TTerminalSession(const std::vector<std::string>& Args)
    {
        FPid = ::forkpty(&FMaster, nullptr, nullptr, nullptr);
        if (FPid == 0) {
            std::vector<char*> Argv{const_cast<char*>(VOSSIK_CLI_PROGRAM)};
            for (const std::string& Arg : Args)
                Argv.push_back(const_cast<char*>(Arg.c_str()));
            Argv.push_back(nullptr);
            ::execv(VOSSIK_CLI_PROGRAM, Argv.data());
            ::_exit(127);
        }
    }
    ~TTerminalSession()
    {
        if (FPid > 0 && !FStatus) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
        ::close(FMaster);
    }
    TTerminalSession(const TTerminalSession&) = delete;
    TTerminalSession& operator=(const TTerminalSession&) = delete;

    void Type(const std::string& Keys) { ASSERT_EQ(::write(FMaster, Keys.data(), Keys.size()), ssize_t(Keys.size())); }

    // Reads until the screen holds Text after what was read before, at most 20 s; true when it came.
    bool WaitFor(const std::string& Text)
    {
        const auto Deadline = std::chrono::steady_clock::now() + 20s;
        while (FScreen.find(Text, FSeen) == std::string::npos) {
            pollfd Master{FMaster, POLLIN, 0};
            if (std::chrono::steady_clock::now() > Deadline || ::poll(&Master, 1, 100) < 0)
                return false;
            char Buffer[512];
            const ssize_t Read = Master.revents & POLLIN ? ::read(FMaster, Buffer, sizeof Buffer) : 0;
            if (Read > 0)
                FScreen.append(Buffer, static_cast<std::size_t>(Read));
            else if (Master.revents & (POLLHUP | POLLERR))
                return FScreen.find(Text, FSeen) != std::string::npos;
        }
        FSeen = FScreen.find(Text, FSeen) + Text.size();
        return true;
    }

    // The exit status as a shell shows it, at most 20 s.
    int Wait()
    {
        for (int Try = 0; Try < 2000 && !FStatus; ++Try) {
            int Status = 0;
            if (::waitpid(FPid, &Status, WNOHANG) == FPid)
                FStatus = WIFSIGNALED(Status) ? 128 + WTERMSIG(Status) : WEXITSTATUS(Status);
            else
                std::this_thread::sleep_for(10ms);
        }
        return FStatus.value_or(-1);
    }

    const std::string& Screen() const { return FScreen; }

private:
    int FMaster = -1;
    pid_t FPid = -1;
    std::string FScreen;
    std::size_t FSeen = 0;
    std::optional<int> FStatus;
};

class CopyTrainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_STATE_HOME", (FServer.Folder() / "state").c_str(), 1);
        ::setenv("VOSSIK_MIDI_OUTPUT", "builtin", 1);
    }
    void TearDown() override
    {
        ::unsetenv("XDG_STATE_HOME");
        ::unsetenv("VOSSIK_MIDI_OUTPUT");
    }
    fs::path HistoryFile() const { return FServer.Folder() / "state" / "vossik" / "copy-history.jsonl"; }

    TPulseServer FServer;
};

// Three groups, answered right, one wrong and one short; the first answer typed while its group still
// plays. Each group is heard in full and in turn, and the session ends in the history.
TEST_F(CopyTrainerTest, ScoresEachAnswerAndKeepsTheSession)
{
    TSinkRecording Recording(FServer);
    TTerminalSession Session({"--copy", "--wpm", "30", "EE", "TT", "MI"});
    ASSERT_TRUE(Session.WaitFor("1/3> ")) << Session.Screen();
    Session.Type("ee\n"); // type-ahead: the group is still playing
    ASSERT_TRUE(Session.WaitFor("EE  OK")) << Session.Screen();
    ASSERT_TRUE(Session.WaitFor("2/3> ")) << Session.Screen();
    Session.Type("TA\n");
    ASSERT_TRUE(Session.WaitFor("TT  T[A]  1 error")) << Session.Screen();
    ASSERT_TRUE(Session.WaitFor("3/3> ")) << Session.Screen();
    Session.Type("m\n");
    ASSERT_TRUE(Session.WaitFor("MI  M_  1 error")) << Session.Screen();
    ASSERT_TRUE(Session.WaitFor("Accuracy 66% (4 of 6 characters) at 30 WPM")) << Session.Screen();
    ASSERT_TRUE(Session.WaitFor("Missed most: I 1, T 1")) << Session.Screen();
    EXPECT_EQ(Session.Wait(), 0) << Session.Screen();
    std::this_thread::sleep_for(200ms);
    const std::vector<std::int16_t> Samples = Recording.Stop();

    // Every group was heard whole and in turn: two, two and four elements at 30 WPM (a dot of 40 ms).
    const std::vector<double> Found = FindToneEdges(Samples, SinkRate, NoteFrequency(77));
    ASSERT_EQ(Found.size(), 2u * 8) << "eight tones";
    const double Lengths[] = {40, 40, 120, 120, 120, 120, 40, 40};
    for (std::size_t I = 0; I < std::size(Lengths); ++I)
        EXPECT_NEAR(Found[2 * I + 1] - Found[2 * I], Lengths[I], 1.0) << "tone " << I;

    std::ifstream History(HistoryFile());
    std::string Record;
    ASSERT_TRUE(std::getline(History, Record));
    EXPECT_NE(Record.find("\"accuracy\":66"), std::string::npos) << Record;
    EXPECT_NE(Record.find("\"I\":[1,1]"), std::string::npos) << Record;
}

// Practice groups: the trainer plays those that the same options and seed write to a .txt file, and once a
// Koch lesson reached 90 %, --koch auto moves on to the next one, for files too.
TEST_F(CopyTrainerTest, PlaysThePracticeGroupsAndMovesOnAtNinetyPercent)
{
    const std::vector<std::string> Practice = {"--koch", "auto", "--groups", "2", "--group-size", "3", "--seed", "7", "--wpm", "40"};
    const fs::path Key = FServer.Folder() / "key.txt";
    std::vector<std::string> WriteKey = Practice;
    WriteKey.insert(WriteKey.end(), {"-o", Key.string()});
    TTerminalSession Writer(WriteKey);
    ASSERT_EQ(Writer.Wait(), 0) << Writer.Screen();
    std::string First, Second;
    std::ifstream(Key) >> First >> Second;
    ASSERT_EQ(First.size(), 3u);
    EXPECT_EQ(First.find_first_not_of("KM"), std::string::npos) << "lesson 2 without a history: " << First;

    std::vector<std::string> Copy = Practice;
    Copy.push_back("--copy");
    TTerminalSession Session(Copy);
    ASSERT_TRUE(Session.WaitFor("1/2> ")) << Session.Screen();
    Session.Type(First + "\n");
    ASSERT_TRUE(Session.WaitFor(First + "  OK")) << Session.Screen();
    ASSERT_TRUE(Session.WaitFor("2/2> ")) << Session.Screen();
    Session.Type(Second + "\n");
    ASSERT_TRUE(Session.WaitFor(Second + "  OK")) << Session.Screen();
    ASSERT_TRUE(Session.WaitFor("Accuracy 100% (6 of 6 characters) at 40 WPM")) << Session.Screen();
    EXPECT_EQ(Session.Wait(), 0) << Session.Screen();

    std::vector<std::string> NextLesson = {"--koch", "auto", "--groups", "1", "--group-size", "3", "-o", Key.string()};
    TTerminalSession Next(NextLesson);
    ASSERT_EQ(Next.Wait(), 0) << Next.Screen();
    std::string Group;
    std::ifstream(Key) >> Group;
    // A group as long as the lesson holds each of its characters once.
    EXPECT_TRUE(Group.find_first_not_of("KMU") == std::string::npos && Group.find('U') != std::string::npos)
        << "lesson 3: " << Group;
    std::ifstream History(HistoryFile());
    std::string Record;
    ASSERT_TRUE(std::getline(History, Record));
    EXPECT_NE(Record.find("\"koch\":2"), std::string::npos) << Record;
}

// Practice in noise: the group is heard on the band, the noise at the SNR asked for between its tones and
// before them, and the answer is scored as ever.
TEST_F(CopyTrainerTest, PractisesInNoise)
{
    TSinkRecording Recording(FServer);
    TTerminalSession Session({"--copy", "--wpm", "10", "--tone", "600", "--snr", "0", "TT"});
    ASSERT_TRUE(Session.WaitFor("1/1> ")) << Session.Screen();
    Session.Type("TT\n");
    ASSERT_TRUE(Session.WaitFor("TT  OK")) << Session.Screen();
    ASSERT_TRUE(Session.WaitFor("Accuracy 100% (2 of 2 characters) at 10 WPM")) << Session.Screen();
    EXPECT_EQ(Session.Wait(), 0) << Session.Screen();
    std::this_thread::sleep_for(200ms);

    const TToneInNoise Heard = MeasureToneInNoise(Recording.Stop(), SinkRate, 600);
    ASSERT_EQ(Heard.Tones.size(), 2u);
    EXPECT_NEAR(Heard.SnrDb, 0, 1.5);
    EXPECT_NEAR(Heard.LeadInDb, 0, 1.5) << "the same noise before the first tone";
}

// Ctrl+C in the middle of a group cuts its tone, prints the score so far and ends as by SIGINT.
TEST_F(CopyTrainerTest, CtrlCStopsTheSoundAndStillScores)
{
    TSinkRecording Recording(FServer);
    TTerminalSession Session({"--copy", "--wpm", "10", "EE", "OOO"});
    ASSERT_TRUE(Session.WaitFor("1/2> ")) << Session.Screen();
    Session.Type("EE\n");
    ASSERT_TRUE(Session.WaitFor("EE  OK")) << Session.Screen();
    ASSERT_TRUE(Session.WaitFor("2/2> ")) << Session.Screen();
    // The first of nine dashes of 360 ms sounds from about 350 ms after the prompt.
    std::this_thread::sleep_for(900ms);
    Session.Type("\x03");
    ASSERT_TRUE(Session.WaitFor("Accuracy 100% (2 of 2 characters) at 10 WPM")) << Session.Screen();
    EXPECT_EQ(Session.Wait(), 128 + SIGINT) << Session.Screen();
    std::this_thread::sleep_for(200ms);
    const std::vector<std::int16_t> Samples = Recording.Stop();

    const std::vector<double> Found = FindToneEdges(Samples, SinkRate, NoteFrequency(77));
    ASSERT_GE(Found.size(), 6u) << "two dots and at least one dash";
    ASSERT_LT(Found.size(), 2u + 2 * 9) << "the group was cut";
    EXPECT_EQ(Found.size() % 2, 0u) << "the last tone ended";
    EXPECT_LT(PeakDbfs(Samples, SinkRate, Found.back() + 5, 1e9), -70) << "silent after the stop";
    std::ifstream History(HistoryFile());
    std::string Record;
    ASSERT_TRUE(std::getline(History, Record));
    EXPECT_NE(Record.find("\"accuracy\":100"), std::string::npos) << Record;
}

} // namespace
} // namespace vossik::testing
