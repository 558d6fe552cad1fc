// Tests of vossik-cli: output, JSON, MIDI files, error messages and exit statuses, in process and as a program.
#include "CliApp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace vossik {
namespace {

namespace fs = std::filesystem;

struct TRun {
    int Status;
    std::string Out, Err;
};

TRun RunCommand(std::vector<std::string> Args, const std::string& Input = "")
{
    Args.insert(Args.begin(), "vossik-cli");
    std::vector<const char*> Argv;
    for (const std::string& Arg : Args)
        Argv.push_back(Arg.c_str());
    std::istringstream In(Input);
    std::ostringstream Out, Err;
    const int Status = RunCli(static_cast<int>(Argv.size()), Argv.data(), In, Out, Err);
    return {Status, Out.str(), Err.str()};
}

std::string ReadText(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), {}};
}

void WriteText(const fs::path& Path, const std::string& Text)
{
    std::ofstream(Path, std::ios::binary) << Text;
}

// Runs a shell command and returns its standard output and exit status.
std::pair<std::string, int> Shell(const std::string& Command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> Pipe(::popen(Command.c_str(), "r"), ::pclose);
    if (!Pipe)
        throw std::runtime_error("cannot run " + Command);
    std::string Output;
    char Buffer[4096];
    for (std::size_t Read; (Read = std::fread(Buffer, 1, sizeof Buffer, Pipe.get())) > 0;)
        Output.append(Buffer, Read);
    const int Status = ::pclose(Pipe.release());
    return {Output, WIFEXITED(Status) ? WEXITSTATUS(Status) : -1};
}

std::string Quoted(const fs::path& Path)
{
    return "'" + Path.string() + "'";
}

struct TOutputCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Input;
    std::string Out;
};

const TOutputCase OutputCases[] = {
    {"Argument", {"SOS"}, "", "... --- ...\n"},
    {"LowerCaseAndCyrillic", {"sos ёж"}, "", "... --- ... / . ...-\n"},
    {"LineBreaksBecomeNewlines", {"A\r\nB\nC"}, "", ".-\n-...\n-.-.\n"},
    {"TrailingSpaceKept", {"E "}, "", ". / \n"},
    {"StandardInput", {}, "E T", ". / -\n"},
    {"StandardInputWithByteOrderMark", {}, "\xEF\xBB\xBF" "E", ".\n"},
    {"MusicalSettingsAccepted", {"--musical", "--bpm", "300", "--meter", "16/2", "--dot", "8", "--no-align", "E"}, "",
     ".\n"},
    {"NoteNameAccepted", {"--note", "C8", "E"}, "", ".\n"},
};

void PrintTo(const TOutputCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class CliOutputTest : public testing::TestWithParam<TOutputCase> {};

TEST_P(CliOutputTest, PrintsTheDisplay)
{
    const TOutputCase& Case = GetParam();
    const TRun Result = RunCommand(Case.Args, Case.Input);
    EXPECT_EQ(Result.Err, "");
    EXPECT_EQ(Result.Status, ExitOk);
    EXPECT_EQ(Result.Out, Case.Out);
}

INSTANTIATE_TEST_SUITE_P(Cli, CliOutputTest, testing::ValuesIn(OutputCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TErrorCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Input;
    int Status;
    std::string Message;
};

const TErrorCase ErrorCases[] = {
    {"BPMTooLow", {"--musical", "--bpm", "19", "--meter", "0/4", "SOS"}, "", ExitFailure,
     "BPM must be between 20 and 300."},
    {"Numerator", {"--musical", "--meter", "17/4", "SOS"}, "", ExitFailure,
     "The time signature numerator must be between 1 and 16."},
    {"Denominator", {"--musical", "--meter", "3/5", "SOS"}, "", ExitFailure,
     "The time signature denominator must be 2, 4, 8 or 16."},
    {"DotLength", {"--musical", "--dot", "64", "SOS"}, "", ExitFailure, "Dot length must be 1/8, 1/16 or 1/32."},
    {"EmptyArgument", {""}, "", ExitFailure, "Enter text to encode."},
    {"BlankInput", {}, " \t\r\n\x01", ExitFailure, "Enter text to encode."},
    {"NothingSupported", {"漢字 + #"}, "", ExitFailure,
     "No supported characters. Use Latin or Russian letters, digits or punctuation."},
    {"TruncatedSequence", {"A\xC3"}, "", ExitFailure, "The text is not valid UTF-8 (byte 2)."},
    {"EncodedSurrogate", {}, "AB\xED\xA0\x80", ExitFailure, "The text is not valid UTF-8 (byte 3)."},
    {"OverlongSlash", {}, "\xC0\xAF", ExitFailure, "The text is not valid UTF-8 (byte 1)."},
    {"TooLong", {}, std::string(1600000, '0'), ExitFailure, "The text is too long to encode."},
    {"BPMWithoutMusical", {"--bpm", "90", "SOS"}, "", ExitUsage, "--bpm requires --musical"},
    {"MalformedMeter", {"--musical", "--meter", "6-8", "SOS"}, "", ExitUsage,
     "--meter: Write the time signature as B/D, such as 4/4 or 6/8."},
    {"NoteOutOfRange", {"--note", "109", "SOS"}, "", ExitUsage,
     "--note: Give a MIDI key from 21 to 108 or a note name from A0 to C8, such as F5 or C#4."},
    {"NotANumber", {"--musical", "--bpm", "fast", "SOS"}, "", ExitUsage,
     "Could not convert: --bpm = fast"},
    {"UnknownOption", {"--loud", "SOS"}, "", ExitUsage, "The following argument was not expected: --loud"},
    {"TextAndInputFile", {"-i", "x.txt", "SOS"}, "", ExitUsage, "TEXT excludes --input"},
    {"MissingInputFile", {"-i", "/no/such/text.txt"}, "", ExitFailure,
     "Cannot read file \"/no/such/text.txt\". No such file or directory"},
    {"InputIsAFolder", {"-i", "/tmp"}, "", ExitFailure, "Cannot read file \"/tmp\". Is a directory"},
    {"OutputInMissingFolder", {"-o", "/no/such/song.mid", "SOS"}, "", ExitFailure,
     "Cannot create file \"/no/such/song.mid\". No such file or directory"},
};

void PrintTo(const TErrorCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class CliErrorTest : public testing::TestWithParam<TErrorCase> {};

TEST_P(CliErrorTest, ReportsOneLineAndPrintsNothing)
{
    const TErrorCase& Case = GetParam();
    const TRun Result = RunCommand(Case.Args, Case.Input);
    EXPECT_EQ(Result.Status, Case.Status);
    EXPECT_EQ(Result.Err, Case.Message + "\n");
    EXPECT_EQ(Result.Out, "");
}

INSTANTIATE_TEST_SUITE_P(Cli, CliErrorTest, testing::ValuesIn(ErrorCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Cli, JsonHoldsTheWholeSequence)
{
    const TRun Result = RunCommand({"--json", "--musical", "--bpm", "90", "--meter", "6/8", "--dot", "16", "AB\r\nCD"});
    ASSERT_EQ(Result.Status, ExitOk) << Result.Err;
    const TMorseSequence Expected = BuildMorseSequence(u"AB\r\nCD", {TMorseMode::mmMusical, 90, 6, 8, 16, true});
    const nlohmann::json Json = nlohmann::json::parse(Result.Out);

    EXPECT_EQ(Json.at("display"), ".- -...\r\n-.-. -..");
    ASSERT_EQ(Json.at("notes").size(), Expected.Notes.size());
    for (std::size_t I = 0; I < Expected.Notes.size(); ++I) {
        const TMorseNote& Note = Expected.Notes[I];
        EXPECT_EQ(Json["notes"][I], nlohmann::json({Note.StartTick, Note.DurationTicks, Note.DisplayStart, Note.SourceStart}));
    }
    EXPECT_EQ(Json.at("totalTicks"), Expected.TotalTicks);
    EXPECT_EQ(Json.at("loopTicks"), Expected.LoopTicks);
    EXPECT_EQ(Json.at("tempoMicroseconds"), 666666);
    EXPECT_EQ(Json.at("beatsPerBar"), 6);
    EXPECT_EQ(Json.at("beatDenominator"), 8);
    EXPECT_EQ(Json.size(), 7u);
}

TEST(Cli, HelpAndVersionGoToStandardOutput)
{
    const TRun Help = RunCommand({"--help"});
    EXPECT_EQ(Help.Status, ExitOk);
    EXPECT_NE(Help.Out.find("Usage: vossik-cli [OPTIONS] [TEXT]"), std::string::npos) << Help.Out;
    EXPECT_EQ(Help.Err, "");

    const TRun Version = RunCommand({"--version"});
    EXPECT_EQ(Version.Status, ExitOk);
    EXPECT_EQ(Version.Out, "vossik-cli " VOSSIK_VERSION "\n");
}

class CliFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        char Template[] = "/tmp/vossik-cli-XXXXXX";
        ASSERT_NE(::mkdtemp(Template), nullptr);
        Dir = Template;
    }
    void TearDown() override { fs::remove_all(Dir); }

    fs::path Dir;
};

TEST_F(CliFileTest, OutputFileReadsBackWithMidicsv)
{
    const fs::path Song = Dir / "song.mid";
    const TRun Result = RunCommand({"-o", Song.string(), "--note", "C#4", "ET"});
    ASSERT_EQ(Result.Status, ExitOk) << Result.Err;
    EXPECT_EQ(Result.Out, ". -\n");
    const auto [Csv, Status] = Shell(std::string(MIDICSV_PROGRAM) + " " + Quoted(Song));
    EXPECT_EQ(Status, 0);
    EXPECT_EQ(Csv, "0, 0, Header, 0, 1, 480\n1, 0, Start_track\n1, 0, Tempo, 500000\n"
                   "1, 0, Time_signature, 4, 2, 24, 8\n1, 0, Program_c, 0, 80\n"
                   "1, 0, Note_on_c, 0, 61, 100\n1, 64, Note_off_c, 0, 61, 0\n"
                   "1, 256, Note_on_c, 0, 61, 100\n1, 448, Note_off_c, 0, 61, 0\n"
                   "1, 640, End_track\n0, 0, End_of_file\n");
}

TEST_F(CliFileTest, InputFileIsReadAsUtf8)
{
    WriteText(Dir / "text.txt", "Щи\n");
    const TRun Result = RunCommand({"--input", (Dir / "text.txt").string()});
    EXPECT_EQ(Result.Status, ExitOk) << Result.Err;
    EXPECT_EQ(Result.Out, "--.- ..\n\n");
}

// Any rejected run leaves an existing output file as it was and creates none.
TEST_F(CliFileTest, FailedRunsWriteNoFile)
{
    const fs::path Old = Dir / "old.mid", New = Dir / "new.mid";
    WriteText(Old, "previous");
    const std::vector<std::vector<std::string>> Runs = {
        {"--musical", "--bpm", "301", "SOS"}, {"   "}, {"+++"}, {"\xFF"}, {"--note", "Q", "SOS"}, {"--bogus", "SOS"},
    };
    for (const fs::path& Target : {Old, New}) {
        for (std::vector<std::string> Args : Runs) {
            Args.insert(Args.begin(), {"-o", Target.string()});
            const TRun Result = RunCommand(Args);
            EXPECT_NE(Result.Status, ExitOk) << Args.back();
            EXPECT_EQ(ReadText(Old), "previous");
            EXPECT_FALSE(fs::exists(New));
        }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);
}

// The built program: standard input, standard error and the exit status as a shell sees them.
TEST_F(CliFileTest, ProgramUsesStandardStreamsAndExitStatus)
{
    const std::string Program = VOSSIK_CLI_PROGRAM;
    EXPECT_EQ(Shell("printf 'SOS\\r\\nsos' | " + Program), std::make_pair(std::string("... --- ...\n... --- ...\n"), 0));

    const fs::path Err = Dir / "err.txt";
    const auto [Out, Status] = Shell(Program + " --musical --bpm 5 -o " + Quoted(Dir / "x.mid") + " SOS 2>" + Quoted(Err));
    EXPECT_EQ(Out, "");
    EXPECT_EQ(Status, ExitFailure);
    EXPECT_EQ(ReadText(Err), "BPM must be between 20 and 300.\n");
    EXPECT_FALSE(fs::exists(Dir / "x.mid"));

    EXPECT_EQ(Shell(Program + " --nope 2>/dev/null").second, ExitUsage);
}

} // namespace
} // namespace vossik
