// Tests of the MIDI file writer: exact bytes, range checks, safe replacement of files and a read-back by midicsv.
#include "MorseEngine.h"
#include "ScratchFolderTest.h"
#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vossik {
namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<std::uint8_t>;

// The single letter E in Morse mode.
TMorseSequence SingleE()
{
    TMorseSequence Sequence;
    // The note starts at tick 0 and lasts 64 ticks, so it ends at tick 64. With the total of 256
    // below, that leaves 192 ticks before the end of the track, enough to need a two-byte delta
    // time (0x81 0x40).
    Sequence.Notes = {{0, 64, 0, 0}};
    Sequence.TotalTicks = 256;
    Sequence.TempoMicroseconds = 500000;
    Sequence.BeatsPerBar = 4;
    Sequence.BeatDenominator = 4;
    return Sequence;
}

// The file as it must be for key 77 (0x4D), 53 bytes in all: 14 of file header, 8 of track header
// and 31 of events. The last two bytes of the file header are 480 ticks per quarter note (0x01E0).
// The time of each event is the distance from the event before it, not from the start, so the end
// at tick 256 is written as 256 - 64 = 192.
const TBytes SingleEFile = {
    0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x01, 0xE0, // header chunk
    0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x1F,                                     // track, 31 bytes
    0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,                                           // tempo 500000
    0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,                                     // 4/4
    0x00, 0xC0, 0x50,                                                                   // program 80
    0x00, 0x90, 0x4D, 0x64,                                                             // note on at 0
    0x40, 0x80, 0x4D, 0x00,                                                             // note off at 64
    0x81, 0x40, 0xFF, 0x2F, 0x00,                                                       // end at 256
};

// The track events before the first note: tempo, time signature and program take 18 bytes after the 22 of headers.
constexpr std::size_t FirstNoteOffset = 40;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// vector instead of an error, so a missing file shows up as a failed comparison in the test that
// reads it.
TBytes ReadFile(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(In), {});
}

void WriteFile(const fs::path& Path, const std::string& Text)
{
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the test goes on to save over it. Anything the file held before is dropped.
    std::ofstream(Path, std::ios::binary) << Text;
}

std::string ReadText(const fs::path& Path)
{
    const TBytes Bytes = ReadFile(Path);
    return std::string(Bytes.begin(), Bytes.end());
}

// Each test gets a fresh folder, so "nothing else was left behind" can be checked by listing it.
using MidiFileWriterTest = testing::TScratchFolderTest;

TEST_F(MidiFileWriterTest, SingleLetterGivesTheKnownFiftyThreeBytes)
{
    SaveMorseMidi(Dir / "e.mid", SingleE(), 77);
    EXPECT_EQ(ReadFile(Dir / "e.mid"), SingleEFile);
    // The bytes for other destinations than a file are the same.
    const std::string Bytes = BuildMorseMidi(SingleE(), 77);
    EXPECT_EQ(TBytes(Bytes.begin(), Bytes.end()), SingleEFile);
}

TEST_F(MidiFileWriterTest, SequenceWithoutNotesGivesTheLeadingEventsAndTheEnd)
{
    TMorseSequence Empty = SingleE();
    Empty.Notes.clear();
    Empty.TotalTicks = 0;
    SaveMorseMidi(Dir / "empty.mid", Empty, 77);
    // Everything before the first note depends only on tempo, metre and program, so it is the same
    // with and without notes and can be copied from the known file.
    TBytes Expected(SingleEFile.begin(), SingleEFile.begin() + FirstNoteOffset);
    // The length is four bytes, most significant first, at offsets 18 to 21, so a small value
    // changes only the last one. It counts 18 bytes of leading events and 4 for the end event.
    Expected[21] = 22; // track length
    Expected.insert(Expected.end(), {0x00, 0xFF, 0x2F, 0x00});
    EXPECT_EQ(ReadFile(Dir / "empty.mid"), Expected);
}

TEST_F(MidiFileWriterTest, DeltaTimesAreVariableLengthQuantities)
{
    // Each byte carries seven bits, the highest group first, and all but the last byte have the
    // top bit set: 192 = 1 * 128 + 64 gives 0x81 0x40. The cases sit on both sides of the steps
    // from one byte to two (127, 128) and from two to three (16383, 16384), and end at the largest
    // value four bytes can hold.
    const std::pair<std::int32_t, TBytes> Cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {192, {0x81, 0x40}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& [Delta, Encoded] : Cases) {
        // One note of duration 0 starting at Delta, which is also where the track ends.
        TMorseSequence Sequence = SingleE();
        // With no duration and the total equal to the start, the note-off and the end event both
        // have a delta of 0. Only the first delta varies between cases, and all bytes after it
        // stay fixed.
        Sequence.Notes = {{Delta, 0, 0, 0}};
        Sequence.TotalTicks = Delta;
        SaveMorseMidi(Dir / "vlq.mid", Sequence, 60);
        TBytes Expected = Encoded;
        Expected.insert(Expected.end(), {0x90, 60, 0x64, 0x00, 0x80, 60, 0x00, 0x00, 0xFF, 0x2F, 0x00});
        const TBytes File = ReadFile(Dir / "vlq.mid");
        EXPECT_EQ(TBytes(File.begin() + FirstNoteOffset, File.end()), Expected) << Delta;
    }
}

TEST_F(MidiFileWriterTest, TempoAndMetreBytes)
{
    struct TCase {
        std::uint32_t Tempo;
        std::uint8_t Beats, Beat;
        TBytes TempoBytes, MetreBytes;
    };
    // The metre's second byte is the exponent of the beat's power of two: 8 gives 3 and 16 gives
    // 4. A beat of 6 is rounded down to 4 and gives 2, and a beat of 0 gives 0.
    const TCase Cases[] = {
        {500000, 2, 2, {0x07, 0xA1, 0x20}, {0x02, 0x01}},
        {3000000, 3, 4, {0x2D, 0xC6, 0xC0}, {0x03, 0x02}},
        {666666, 6, 8, {0x0A, 0x2C, 0x2A}, {0x06, 0x03}},
        {200000, 7, 16, {0x03, 0x0D, 0x40}, {0x07, 0x04}},
        {0x12345678, 5, 6, {0x34, 0x56, 0x78}, {0x05, 0x02}}, // only bits 23-0 fit; 6 is no power of two
        {500000, 1, 0, {0x07, 0xA1, 0x20}, {0x01, 0x00}},
    };
    for (const TCase& Case : Cases) {
        TMorseSequence Sequence = SingleE();
        Sequence.TempoMicroseconds = Case.Tempo;
        Sequence.BeatsPerBar = Case.Beats;
        Sequence.BeatDenominator = Case.Beat;
        SaveMorseMidi(Dir / "metre.mid", Sequence, 77);
        const TBytes File = ReadFile(Dir / "metre.mid");
        // The tempo value starts at 26: 22 bytes of headers, then a delta byte and the three bytes
        // 0xFF 0x51 0x03. The metre's four data bytes start at 33, after the same kind of
        // four-byte lead-in at 29.
        EXPECT_EQ(TBytes(File.begin() + 26, File.begin() + 29), Case.TempoBytes) << Case.Tempo;
        EXPECT_EQ(TBytes(File.begin() + 33, File.begin() + 37), (TBytes{Case.MetreBytes[0], Case.MetreBytes[1], 0x18, 0x08}))
            << int(Case.Beats) << '/' << int(Case.Beat);
    }
}

// Every rejected sequence and key: the error and its message, with the old file untouched and nothing else written.
TEST_F(MidiFileWriterTest, RejectedInputWritesNothing)
{
    struct TCase {
        const char* Name;
        std::vector<TMorseNote> Notes;
        std::int32_t TotalTicks;
        std::uint8_t Key;
        bool Overflow; // EIntOverflow rather than ERangeError
        const char* Message;
    };
    // The two errors split by cause. A start or end below zero is a range error (10 - 20 = -10),
    // while an end before its start (100 - 10 = 90), an end past 0x7FFFFFFF or a step back in time
    // is an overflow: the overlapping note starts at 32, before the end at 64. The too-long start,
    // 0x10000000, is one more than four delta bytes can hold. A total of -1 is expected to be
    // refused as too long, unlike 63, which is an overflow.
    const TCase Cases[] = {
        {"NegativeStart", {{-1, 64, 0, 0}}, 256, 77, false, "Range check error"},
        {"NegativeEnd", {{10, -20, 0, 0}}, 256, 77, false, "Range check error"},
        {"EndBeforeStart", {{100, -10, 0, 0}}, 256, 77, true, "Integer overflow"},
        {"EndBeyond32Bits", {{0x7FFFFFF0, 0x20, 0, 0}}, 256, 77, true, "Integer overflow"},
        {"Overlap", {{0, 64, 0, 0}, {32, 64, 1, 0}}, 256, 77, true, "Integer overflow"},
        {"TotalBeforeLastEnd", {{0, 64, 0, 0}}, 63, 77, true, "Integer overflow"},
        {"IntervalTooLong", {{0x10000000, 64, 0, 0}}, 0x10000040, 77, false, "MIDI event interval is too long."},
        {"EndIntervalTooLong", {{0, 64, 0, 0}}, -1, 77, false, "MIDI event interval is too long."},
        {"KeyAbove127", {{0, 64, 0, 0}}, 256, 128, false, "MIDI note must be between 0 and 127."},
    };
    const std::string Old = "the user's previous file";
    WriteFile(Dir / "old.mid", Old);
    for (const TCase& Case : Cases) {
        TMorseSequence Sequence = SingleE();
        Sequence.Notes = Case.Notes;
        Sequence.TotalTicks = Case.TotalTicks;
        // Each case runs against an existing file and a new name, since a rejected save must
        // neither damage the first nor create the second.
        for (const fs::path& Target : {Dir / "old.mid", Dir / "new.mid"}) {
            try {
                SaveMorseMidi(Target, Sequence, Case.Key);
                ADD_FAILURE() << Case.Name << ": saved";
            } catch (const EIntOverflow& Error) {
                EXPECT_TRUE(Case.Overflow) << Case.Name << ": " << Error.what();
            } catch (const ERangeError& Error) {
                EXPECT_FALSE(Case.Overflow) << Case.Name;
                EXPECT_STREQ(Error.what(), Case.Message) << Case.Name;
            }
            EXPECT_EQ(ReadText(Dir / "old.mid"), Old) << Case.Name;
            // The listing would also show a temporary file left behind by the failed save, which
            // comparing the old file's text would miss.
            EXPECT_EQ(Listing(), std::set<std::string>{"old.mid"}) << Case.Name;
        }
    }
}

TEST_F(MidiFileWriterTest, KeysUpTo127AreWrittenAsGiven)
{
    for (const std::uint8_t Key : {0, 21, 108, 127}) {
        SaveMorseMidi(Dir / "key.mid", SingleE(), Key);
        const TBytes File = ReadFile(Dir / "key.mid");
        // The note-on event is delta, status, key, velocity, so its key is 2 bytes in. The
        // note-off follows 4 bytes later with the same layout, which puts its key at 6.
        EXPECT_EQ(File[FirstNoteOffset + 2], Key);
        EXPECT_EQ(File[FirstNoteOffset + 6], Key);
    }
}

TEST_F(MidiFileWriterTest, ReplacingAFileSwapsItsWholeContentAndKeepsItsPermissions)
{
    const fs::path Target = Dir / "song.mid";
    // The old content is much longer than the 53 new bytes, so a save that wrote over it without
    // cutting the file short would leave a tail of x behind.
    WriteFile(Target, std::string(5000, 'x'));
    // 0640 differs from the 0644 a new file gets under a umask of 022, so a replacement made with
    // default permissions would be noticed.
    ASSERT_EQ(::chmod(Target.c_str(), 0640), 0);
    SaveMorseMidi(Target, SingleE(), 77);
    EXPECT_EQ(ReadFile(Target), SingleEFile);
    EXPECT_EQ(fs::status(Target).permissions(), fs::perms(0640));
    EXPECT_EQ(Listing(), std::set<std::string>{"song.mid"});
}

// A file the user may not write to stays as it is, even in a folder where a rename would be allowed.
TEST_F(MidiFileWriterTest, ReadOnlyFileIsNotReplaced)
{
    const fs::path Target = Dir / "locked.mid";
    WriteFile(Target, "locked");
    ASSERT_EQ(::chmod(Target.c_str(), 0444), 0);
    // Everyone may create and rename files in this folder, so the file's own mode is the only
    // thing here that can make the save fail.
    ASSERT_EQ(::chmod(Dir.c_str(), 0777), 0);
    const std::string Expected = "Cannot create file \"" + Target.string() + "\". Permission denied";
    // Root may write any file, so the save runs as an unprivileged user in a child process.
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        // Only the child gives up its rights; the parent needs its own to check and clean up. The
        // exit code carries the result back: 0 for the expected error, 1 if the save went through,
        // 2 for another message, 3 if the user could not be changed. Leaving by _exit skips exit
        // handlers and destructors, so the child does not tear down the test's state, including
        // the folder it shares with the parent.
        if (::geteuid() == 0 && ::setuid(65534) != 0)
            ::_exit(3);
        try {
            SaveMorseMidi(Target, SingleE(), 77);
            ::_exit(1);
        } catch (const Exception& Error) {
            ::_exit(Error.what() == Expected ? 0 : 2);
        }
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    // The exit code means something only if the child ended normally, so that is tested first; a
    // child killed by a signal fails here too.
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "child status " << Status;
    EXPECT_EQ(ReadText(Target), "locked");
    EXPECT_EQ(Listing(), std::set<std::string>{"locked.mid"});
}

TEST_F(MidiFileWriterTest, NewFileGetsTheUsualPermissions)
{
    // The umask belongs to the whole process, so it is fixed for the save and put back afterwards.
    // The usual 0666 less 022 gives 0644, whatever mask the tests were started with.
    const mode_t Mask = ::umask(022);
    SaveMorseMidi(Dir / "new.mid", SingleE(), 77);
    ::umask(Mask);
    EXPECT_EQ(fs::status(Dir / "new.mid").permissions(), fs::perms(0644));
}

TEST_F(MidiFileWriterTest, SavingThroughALinkUpdatesTheLinkedFile)
{
    WriteFile(Dir / "real.mid", "old");
    // A relative link target is resolved from the folder the link is in, so this points to
    // real.mid beside it and not to one in the working directory.
    fs::create_symlink("real.mid", Dir / "link.mid");
    SaveMorseMidi(Dir / "link.mid", SingleE(), 77);
    // Renaming a new file onto the link's own name would turn the link into a regular file and
    // leave real.mid with its old text.
    EXPECT_TRUE(fs::is_symlink(Dir / "link.mid"));
    EXPECT_EQ(ReadFile(Dir / "real.mid"), SingleEFile);
}

// A save that cannot happen names the full path and the system's reason, and changes nothing.
TEST_F(MidiFileWriterTest, UnwritableTargetsKeepEverythingAsItWas)
{
    WriteFile(Dir / "plain", "a regular file");
    fs::create_directory(Dir / "folder.mid");
    WriteFile(Dir / "folder.mid" / "inside", "kept");
    struct TCase {
        fs::path Target;
        const char* Reason;
    };
    const TCase Cases[] = {
        {Dir / "plain" / "song.mid", "Not a directory"},
        {Dir / "missing" / "song.mid", "No such file or directory"},
        {Dir / "folder.mid", "Is a directory"},
        {Dir / "folder.mid" / ".." / "missing" / "song.mid", "No such file or directory"},
    };
    for (const TCase& Case : Cases) {
        // Messages show the path with ".." resolved: the last case is reported as missing/song.mid
        // directly under the test folder. The quotes in the search below make sure the whole path
        // is matched and not just a part of a longer one.
        const std::string Shown = Case.Target.lexically_normal().string();
        try {
            SaveMorseMidi(Case.Target, SingleE(), 77);
            ADD_FAILURE() << Shown << ": saved";
        } catch (const Exception& Error) {
            const std::string Message = Error.what();
            EXPECT_NE(Message.find('"' + Shown + '"'), std::string::npos) << Message;
            EXPECT_NE(Message.find(Case.Reason), std::string::npos) << Message;
        }
        EXPECT_EQ(Listing(), (std::set<std::string>{"folder.mid", "folder.mid/inside", "plain"})) << Shown;
        EXPECT_EQ(ReadText(Dir / "plain"), "a regular file");
        EXPECT_EQ(ReadText(Dir / "folder.mid" / "inside"), "kept");
    }
}

TEST_F(MidiFileWriterTest, RelativePathIsReportedInFull)
{
    try {
        SaveMorseMidi("no-such-folder-here/song.mid", SingleE(), 77);
        FAIL() << "saved";
    } catch (const Exception& Error) {
        const std::string Full = (fs::current_path() / "no-such-folder-here/song.mid").string();
        EXPECT_EQ(std::string(Error.what()), "Cannot create file \"" + Full + "\". No such file or directory");
    }
}

// A write that stops part-way (a full disk, simulated by a file-size limit) keeps the old file.
TEST_F(MidiFileWriterTest, InterruptedWriteKeepsTheOldFile)
{
    const fs::path Target = Dir / "song.mid";
    WriteFile(Target, "previous");
    rlimit Old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Old), 0);
    rlimit Small = Old;
    // 30 bytes is less than the 53 to be written, so the save runs out of room part-way. Only the
    // soft limit is lowered, because an unprivileged process could not raise the hard limit again.
    Small.rlim_cur = 30;
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with "File too large" instead, so this has to come before the limit
    // is set.
    const auto PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Small), 0);
    std::string Message;
    try {
        SaveMorseMidi(Target, SingleE(), 77);
    } catch (const Exception& Error) {
        // The message is only kept here and checked once the limit and the handler are back, so
        // that the limit cannot cut off the test's own output.
        Message = Error.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, PreviousHandler);
    EXPECT_EQ(Message, "Cannot write file \"" + Target.string() + "\". File too large");
    EXPECT_EQ(ReadText(Target), "previous");
    EXPECT_EQ(Listing(), std::set<std::string>{"song.mid"});
}

TEST_F(MidiFileWriterTest, DevicesAreWrittenInPlace)
{
    EXPECT_NO_THROW(SaveMorseMidi("/dev/null", SingleE(), 77));
    try {
        // Every write to /dev/full fails for lack of space, which tests the error path without
        // filling a disk.
        SaveMorseMidi("/dev/full", SingleE(), 77);
        FAIL() << "saved";
    } catch (const Exception& Error) {
        EXPECT_STREQ(Error.what(), "Cannot write file \"/dev/full\". No space left on device");
    }
    // Had the save put a new file in the device's place, the path would now be a regular file.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// The independent reader sees every event at its absolute tick.
TEST_F(MidiFileWriterTest, MidicsvReadsBackEveryEvent)
{
    // 90 beats a minute give 60000000 / 90 = 666666 microseconds a beat, rounded down, and the 6/8
    // metre appears below as 6 and the exponent 3.
    const TMorseSettings Settings{TMorseMode::mmMusical, 90, 6, 8, 16, true};
    const TMorseSequence Sequence = BuildMorseSequence(u"AB CD", Settings);
    // The space in the name is why the path is put in quotes for the shell further down.
    const fs::path Target = Dir / "ab cd.mid";
    SaveMorseMidi(Target, Sequence, 60);

    std::ostringstream Expected;
    Expected << "0, 0, Header, 0, 1, 480\n1, 0, Start_track\n1, 0, Tempo, 666666\n"
             << "1, 0, Time_signature, 6, 3, 24, 8\n1, 0, Program_c, 0, 80\n";
    // midicsv prints absolute ticks, so the note-off is expected at start plus duration. This
    // checks that the deltas in the file add up to the sequence's own times, independently of how
    // the writer encodes them.
    for (const TMorseNote& Note : Sequence.Notes)
        Expected << "1, " << Note.StartTick << ", Note_on_c, 0, 60, 100\n"
                 << "1, " << Note.StartTick + Note.DurationTicks << ", Note_off_c, 0, 60, 0\n";
    Expected << "1, " << Sequence.TotalTicks << ", End_track\n0, 0, End_of_file\n";

    const auto [Csv, Status] = testing::Shell(std::string(MIDICSV_PROGRAM) + " '" + Target.string() + "'");
    EXPECT_EQ(Status, 0);
    EXPECT_EQ(Csv, Expected.str());
}

} // namespace
} // namespace vossik
