// Sheet music opened by notation programs no one here wrote: MuseScore 3 plays each score as exactly the
// notes of Vossik's MIDI file, and LilyPond engraves each one without a warning.
#include "MorseEngine.h"
#include "MusicXmlWriter.h"
#include "ScratchFolderTest.h"
#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace vossik {
namespace {

namespace fs = std::filesystem;

struct TScoreCase {
    const char* Name;
    std::u16string Text;
    TMorseSettings Settings;
    std::uint8_t Note;
    bool Flat;
    const char* Extension;
};

// A few scores that between them hold simple, compound and irregular metres, every dot length, words on and
// off bar lines, ties over bar lines and beats, both clefs, sharps and flats, Cyrillic and quoted lyrics,
// and the compressed file.
const TScoreCase Scores[] = {
    {"sos-4-4", u"SOS Привет", {TMorseMode::mmMusical, 120, 4, 4, 16, true}, 77, false, "musicxml"},
    {"hello-6-8", u"Hello, world!", {TMorseMode::mmMusical, 90, 6, 8, 8, false}, 58, true, "mxl"},
    {"cq-7-16", u"CQ DE 73 \"ok\"", {TMorseMode::mmMusical, 200, 7, 16, 32, true}, 61, false, "musicxml"},
    {"paris-3-4", u"Paris (1/2) - @", {TMorseMode::mmMusical, 60, 3, 4, 8, true}, 48, false, "musicxml"},
};

// The notes of one key in a MIDI file as midicsv lists them, with the file's division, tempo and metre.
struct TMidiNotes {
    std::int64_t Division = 0, Tempo = 0;
    std::string TimeSignature; // numerator and power of two, as midicsv writes them
    std::vector<std::pair<std::int64_t, std::int64_t>> Notes; // start and end ticks
};

TMidiNotes ReadMidiNotes(const fs::path& File, int Key)
{
    const auto [Csv, Status] = testing::Shell(std::string(MIDICSV_PROGRAM) + " '" + File.string() + "'");
    EXPECT_EQ(Status, 0) << File;
    TMidiNotes Read;
    std::istringstream Lines(Csv);
    for (std::string Line; std::getline(Lines, Line);) {
        std::vector<std::string> Fields;
        std::istringstream Cells(Line);
        for (std::string Cell; std::getline(Cells, Cell, ',');)
            Fields.push_back(Cell.substr(Cell.find_first_not_of(' ')));
        const std::string& Type = Fields.at(2);
        if (Type == "Header")
            Read.Division = std::stoll(Fields.at(5));
        else if (Type == "Tempo" && Read.Tempo == 0)
            Read.Tempo = std::stoll(Fields.at(3));
        else if (Type == "Time_signature")
            Read.TimeSignature = Fields.at(3) + "/" + Fields.at(4);
        else if ((Type == "Note_on_c" || Type == "Note_off_c") && std::stoi(Fields.at(4)) == Key) {
            const std::int64_t Tick = std::stoll(Fields.at(1));
            if (Type == "Note_on_c" && std::stoi(Fields.at(5)) > 0)
                Read.Notes.emplace_back(Tick, -1);
            else if (!Read.Notes.empty())
                Read.Notes.back().second = Tick;
        }
    }
    return Read;
}

class NotationProgramsTest : public testing::TScratchFolderTest {
protected:
    // Each score beside its MIDI file: NAME.mid and NAME.EXTENSION.
    void WriteScores()
    {
        for (const TScoreCase& Score : Scores) {
            const TMorseSequence Sequence = BuildMorseSequence(Score.Text, Score.Settings);
            SaveMorseMidi(Dir / (std::string(Score.Name) + ".mid"), Sequence, Score.Note);
            const TScoreFormat Format =
                std::string_view(Score.Extension) == "mxl" ? TScoreFormat::sfCompressed : TScoreFormat::sfPlain;
            SaveMorseMusicXml(ScorePath(Score), Format, Sequence, Score.Settings, Score.Note, TNoteSpelling{Score.Flat, {}}, Score.Text);
        }
    }
    fs::path ScorePath(const TScoreCase& Score) const { return Dir / (std::string(Score.Name) + "." + Score.Extension); }
};

TEST_F(NotationProgramsTest, MuseScorePlaysTheNotesOfTheMidiFile)
{
    WriteScores();
    // One MuseScore run converts every score; it runs offscreen with a home and runtime folder of its own.
    std::ofstream Job(Dir / "job.json");
    Job << '[';
    for (const TScoreCase& Score : Scores)
        Job << (&Score == Scores ? "" : ",") << "{\"in\":\"" << ScorePath(Score).string() << "\",\"out\":\"" << (Dir / Score.Name).string()
            << ".musescore.mid\"}";
    Job << ']';
    Job.close();
    fs::create_directory(Dir / "home");
    fs::create_directory(Dir / "runtime");
    ::chmod((Dir / "runtime").c_str(), 0700);
    const auto [Output, Status] = testing::Shell("cd '" + Dir.string() + "' && QT_QPA_PLATFORM=offscreen HOME=home XDG_RUNTIME_DIR='" +
                                                 (Dir / "runtime").string() + "' " MUSESCORE_PROGRAM " -j job.json 2>&1");
    ASSERT_EQ(Status, 0) << Output;

    for (const TScoreCase& Score : Scores) {
        const TMidiNotes Ours = ReadMidiNotes(Dir / (std::string(Score.Name) + ".mid"), Score.Note);
        const TMidiNotes Played = ReadMidiNotes(Dir / (std::string(Score.Name) + ".musescore.mid"), Score.Note);
        ASSERT_GT(Played.Division, 0) << Score.Name;
        ASSERT_FALSE(Ours.Notes.empty()) << Score.Name;
        EXPECT_EQ(Played.TimeSignature, Ours.TimeSignature) << Score.Name;
        // The tempo mark is whole beats per minute; the MIDI file's microseconds per quarter drop the remainder.
        EXPECT_NEAR(static_cast<double>(Played.Tempo), static_cast<double>(Ours.Tempo), 1.0) << Score.Name;
        ASSERT_EQ(Played.Notes.size(), Ours.Notes.size()) << Score.Name;
        for (std::size_t Index = 0; Index < Ours.Notes.size(); ++Index) {
            // Compared in quarter notes, as the divisions may differ. MuseScore ends every note one tick early,
            // so that a note never ends on the tick where the next one starts.
            const auto [Start, End] = Ours.Notes[Index];
            const auto [PlayedStart, PlayedEnd] = Played.Notes[Index];
            EXPECT_EQ(PlayedStart * Ours.Division, Start * Played.Division) << Score.Name << ", note " << Index;
            EXPECT_EQ((PlayedEnd + 1) * Ours.Division, End * Played.Division) << Score.Name << ", note " << Index;
        }
    }
}

TEST_F(NotationProgramsTest, LilyPondEngravesWithoutWarnings)
{
    WriteScores();
    // musicxml2ly makes one LilyPond file per score; one lilypond run engraves them all, which saves its
    // slow start for each further score.
    std::string Includes;
    for (const TScoreCase& Score : Scores) {
        const fs::path Ly = Dir / (std::string(Score.Name) + ".ly");
        const auto [Output, Status] =
            testing::Shell(MUSICXML2LY_PROGRAM " -o '" + Ly.string() + "' '" + ScorePath(Score).string() + "' 2>&1");
        EXPECT_EQ(Status, 0) << Output;
        for (const char* Trouble : {"arning", "rror"})
            EXPECT_EQ(Output.find(Trouble), std::string::npos) << Score.Name << ":\n" << Output;
        Includes += "\\include \"" + Ly.string() + "\"\n";
    }
    // The version line that musicxml2ly wrote, so that lilypond does not warn for want of one.
    std::ifstream First(Dir / (std::string(Scores[0].Name) + ".ly"));
    std::string Version;
    std::getline(First, Version);
    ASSERT_TRUE(Version.starts_with("\\version")) << Version;
    std::ofstream(Dir / "all.ly") << Version << '\n' << Includes;

    const auto [Output, Status] = testing::Shell("cd '" + Dir.string() + "' && HOME=. " LILYPOND_PROGRAM " all.ly 2>&1");
    EXPECT_EQ(Status, 0) << Output;
    // Bar checks, durations and ties are all reported as warnings or errors.
    for (const char* Trouble : {"arning", "rror"})
        EXPECT_EQ(Output.find(Trouble), std::string::npos) << Output;
    EXPECT_TRUE(fs::exists(Dir / "all.pdf")) << Output;
}

} // namespace
} // namespace vossik
