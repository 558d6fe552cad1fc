// Tests of vossik-cli: output, JSON, MIDI files, error messages and exit statuses, in process and as a program.
#include "CliApp.h"
#include "MusicXmlWriter.h"
#include "ScratchFolderTest.h"
#include "ShellCommand.h"
#include "TextDecoding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vossik {
namespace {

namespace fs = std::filesystem;

struct TRun {
    int Status;
    std::string Out, Err;
};

TRun RunCommand(std::vector<std::string> Args, const std::string& Input = "", TTerminals Terminals = {})
{
    Args.insert(Args.begin(), "vossik-cli");
    std::vector<const char*> Argv;
    for (const std::string& Arg : Args)
        Argv.push_back(Arg.c_str());
    std::istringstream In(Input);
    std::ostringstream Out, Err;
    const int Status = RunCli(static_cast<int>(Argv.size()), Argv.data(), In, Out, Err, Terminals);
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

using testing::Shell;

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
    {"OnlyOneFinalLineBreakDropped", {}, "E\n\n", ".\n\n"},
    {"FinalLoneCarriageReturnKept", {}, "E\r", ".\n\n"},
    {"DotWithoutFraction", {"--musical", "--dot", "16", "--json", "E"}, "",
     R"({"display":".","notes":[[0,120,0,0]],"totalTicks":480,"loopTicks":1920,"tempoMicroseconds":500000,)"
     R"("beatsPerBar":4,"beatDenominator":4})" "\n"},
    {"MusicalSettingsAccepted", {"--musical", "--bpm", "300", "--meter", "16/2", "--dot", "8", "--no-align", "E"}, "",
     ".\n"},
    {"NoteNameAccepted", {"--note", "C8", "E"}, "", ".\n"},
    {"SpeedSetsTheTempo", {"--wpm", "20", "--json", "E"}, "",
     R"({"display":".","notes":[[0,64,0,0]],"totalTicks":256,"loopTicks":512,"tempoMicroseconds":450000,)"
     R"("beatsPerBar":4,"beatDenominator":4})" "\n"},
    // Decoding: the look-alikes people paste, "/" or two blanks between words, line breaks kept.
    {"DecodeArgument", {"--decode", "... --- ...  \u00B7\u2212 / \u2014\u2022\u2022\u2022\r\n.-"}, "", "SOS A B\nA\n"},
    {"DecodeStandardInput", {"--decode"}, "-- --- .-. ... .\n", "MORSE\n"},
    {"DecodeRussian", {"--decode", "--alphabet", "russian", ". .- .-.-"}, "", "\u0415\u0410\u042F\n"},
    {"DecodeLatinByDefault", {"--decode", ". .- .-.-"}, "", "EA\u042F\n"},
    // Several words are one text, joined by single spaces, to encode and to decode.
    {"WordsAreOneText", {"HELLO", "WORLD"}, "", ".... . .-.. .-.. --- / .-- --- .-. .-.. -..\n"},
    {"DecodeWordsAreOneText", {"--decode", "...", "---", "..."}, "", "SOS\n"},
};

void PrintTo(const TOutputCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class CliOutputTest : public ::testing::TestWithParam<TOutputCase> {};

TEST_P(CliOutputTest, PrintsTheDisplay)
{
    const TOutputCase& Case = GetParam();
    const TRun Result = RunCommand(Case.Args, Case.Input);
    EXPECT_EQ(Result.Err, "");
    EXPECT_EQ(Result.Status, ExitOk);
    EXPECT_EQ(Result.Out, Case.Out);
}

INSTANTIATE_TEST_SUITE_P(Cli, CliOutputTest, ::testing::ValuesIn(OutputCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

const std::string StandardOutputTwice =
    "Standard output (-o -, /dev/stdout, /dev/fd/1) is given more than once; it holds one file, so give it once.";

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
    {"TooLong", {}, std::string(MaxMorseTextLength + 1, 'E'), ExitFailure,
     "The text is too long to encode. The limit is 250000 characters."},
    {"BPMWithoutMusical", {"--bpm", "90", "SOS"}, "", ExitUsage, "--bpm requires --musical"},
    {"MalformedMeter", {"--musical", "--meter", "6-8", "SOS"}, "", ExitUsage,
     "--meter: Write the time signature as B/D, such as 4/4 or 6/8."},
    {"NoteOutOfRange", {"--note", "109", "SOS"}, "", ExitFailure,
     "The note must be a MIDI key from 21 to 108 (A0 to C8)."},
    {"NoteNameOutOfRange", {"--note", "Ab0", "SOS"}, "", ExitFailure,
     "The note must be a MIDI key from 21 to 108 (A0 to C8)."},
    {"NotANote", {"--note", "H4", "SOS"}, "", ExitUsage,
     "--note: Give a MIDI key from 21 to 108 or a note name from A0 to C8, such as F5, C#4 or Bb3."},
    {"NotANumber", {"--musical", "--bpm", "fast", "SOS"}, "", ExitUsage, "--bpm: Give a whole number, such as 120."},
    {"NotAWholeNumber", {"--musical", "--bpm", "90.5", "SOS"}, "", ExitUsage,
     "--bpm: Give a whole number, such as 120."},
    {"NumberBeyondThirtyTwoBits", {"--musical", "--bpm", "99999999999", "SOS"}, "", ExitFailure,
     "BPM must be between 20 and 300."},
    {"NegativeNumber", {"--musical", "--meter", "-3/4", "SOS"}, "", ExitFailure,
     "The time signature numerator must be between 1 and 16."},
    {"HalfAMeter", {"--musical", "--meter", "4/", "SOS"}, "", ExitUsage,
     "--meter: Write the time signature as B/D, such as 4/4 or 6/8."},
    {"DotOfTwoSixteenths", {"--musical", "--dot", "2/16", "SOS"}, "", ExitUsage,
     "--dot: Give the dot length as 8, 16 or 32, or as 1/8, 1/16 or 1/32."},
    {"UnpairedSurrogateInUtf16", {}, std::string("\xFE\xFF\0S\xDC\0", 6), ExitFailure,
     "The text is not valid UTF-16 (byte 5)."},
    {"UnknownOption", {"--loud", "SOS"}, "", ExitUsage, "The following argument was not expected: --loud"},
    {"TextAndInputFile", {"-i", "x.txt", "SOS"}, "", ExitUsage, "TEXT excludes --input"},
    {"MissingInputFile", {"-i", "/no/such/text.txt"}, "", ExitFailure,
     "Cannot read file \"/no/such/text.txt\". No such file or directory"},
    {"InputIsAFolder", {"-i", "/tmp"}, "", ExitFailure, "Cannot read file \"/tmp\". Is a directory"},
    // Morse-mode tones have no note values: options that do not go together.
    {"SheetMusicNeedsMusicalMode", {"-o", "/no/such/sos.musicxml"}, "SOS", ExitUsage,
     "Sheet music needs Musical mode (--musical)."},
    {"CompressedSheetMusicNeedsMusicalMode", {"-o", "/no/such/sos.mxl", "SOS"}, "", ExitUsage,
     "Sheet music needs Musical mode (--musical)."},
    {"OutputInMissingFolder", {"-o", "/no/such/song.mid", "SOS"}, "", ExitFailure,
     "Cannot create file \"/no/such/song.mid\". No such file or directory"},
    // Speed: a value that does not parse, a speed out of range, options of the other mode.
    {"SpeedNotANumber", {"--wpm", "abc", "SOS"}, "", ExitUsage, "--wpm: Give a whole number, such as 20."},
    {"SpeedOutOfRange", {"--wpm", "70", "SOS"}, "", ExitFailure,
     "The Morse speed must be between 5 and 60 words per minute."},
    {"SpeedInMusicalMode", {"--musical", "--wpm", "20", "SOS"}, "", ExitUsage, "--musical excludes --wpm"},
    {"FarnsworthAboveTheSpeed", {"--wpm", "15", "--farnsworth", "16", "SOS"}, "", ExitFailure,
     "The Farnsworth speed must be between 5 and 15 words per minute."},
    {"FarnsworthInMusicalMode", {"--farnsworth", "10", "--musical", "SOS"}, "", ExitUsage,
     "--musical excludes --farnsworth"},
    // Audio: the file type, the sample rate, the SoundFont, and a WAV file too big for its format.
    {"UnknownExtension", {"-o", "/no/such/sos.mp4", "SOS"}, "", ExitFailure,
     "The file type of \"/no/such/sos.mp4\" is not known from its extension. Supported: .mid, .musicxml, .mxl, .txt, " +
         [] {
             std::string Types;
             for (const std::string& Type : AudioFileExtensions())
                 Types += (Types.empty() ? "." : ", .") + Type;
             return Types;
         }() + "."},
    {"SampleRateNotANumber", {"--sample-rate", "44.1k", "-o", "/no/such/sos.wav", "SOS"}, "", ExitUsage,
     "--sample-rate: Give a whole number, such as 48000."},
    {"SampleRateOutOfRange", {"--sample-rate", "7999", "-o", "/no/such/sos.wav", "SOS"}, "", ExitFailure,
     "The sample rate must be between 8000 and 192000 Hz."},
    {"InstrumentSampleRateOutOfRange", {"--instrument", "--sample-rate", "96001", "-o", "/no/such/sos.wav", "SOS"}, "",
     ExitFailure, "The sample rate must be between 8000 and 96000 Hz for the instrument."},
    {"OpusSampleRate", {"--sample-rate", "44100", "-o", "/no/such/sos.opus", "SOS"}, "", ExitFailure,
     "Opus files take a sample rate of 8000, 12000, 16000, 24000 or 48000 Hz, not 44100."},
    {"Mp3SampleRate", {"--sample-rate", "96000", "-o", "/no/such/sos.mp3", "SOS"}, "", ExitFailure,
     "Cannot write \"sos.mp3\" at 96000 Hz (MPEG-1/2/2.5 only supports sample rates of 8000, 11025, 12000, 16000, "
     "22050, 24000, 32000, 44100, and 48000)."},
    // The keyed tone's settings, and the instrument that replaces it.
    {"ToneNotANumber", {"--tone", "high", "-o", "/no/such/sos.wav", "SOS"}, "", ExitUsage,
     "--tone: Give a frequency in Hz, such as 700, or a range, such as 500-900."},
    {"ToneOutOfRange", {"--tone", "4000.5", "-o", "/no/such/sos.wav", "SOS"}, "", ExitFailure,
     "The tone must be between 100 and 4000 Hz."},
    {"ToneAboveTheSampleRate", {"--tone", "4000", "--sample-rate", "8000", "-o", "/no/such/sos.wav", "SOS"}, "",
     ExitFailure, "A tone of 4000 Hz needs a sample rate above 8888 Hz; choose a higher sample rate or a lower tone."},
    {"NoteAboveTheSampleRate", {"--note", "C8", "--sample-rate", "8000", "-o", "/no/such/sos.wav", "SOS"}, "",
     ExitFailure, "A tone of 4186 Hz needs a sample rate above 9302 Hz; choose a higher sample rate or a lower tone."},
    {"RiseOutOfRange", {"--rise", "0.5", "-o", "/no/such/sos.wav", "SOS"}, "", ExitFailure,
     "The rise time must be between 1 and 20 ms."},
    {"RiseTooLong", {"--wpm", "60", "--rise", "20.5", "-o", "/no/such/sos.wav", "SOS"}, "", ExitFailure,
     "The rise time must be between 1 and 20 ms."},
    {"VolumeOutOfRange", {"--volume", "1", "-o", "/no/such/sos.wav", "SOS"}, "", ExitFailure,
     "The volume must be between -60 and 0 dBFS."},
    {"ToneWithInstrument", {"--tone", "700", "--instrument", "-o", "/no/such/sos.wav", "SOS"}, "", ExitUsage,
     "--tone sets the keyed tone, which --instrument, --soundfont and --program replace; choose one."},
    {"ToneWithProgram", {"--tone", "700", "--program", "19", "-o", "/no/such/sos.wav", "SOS"}, "", ExitUsage,
     "--tone sets the keyed tone, which --instrument, --soundfont and --program replace; choose one."},
    {"VolumeWithSoundFont", {"--volume=-6", "--soundfont", "/no/such/gm.sf2", "-o", "/no/such/sos.wav", "SOS"}, "",
     ExitUsage, "--volume sets the keyed tone, which --instrument, --soundfont and --program replace; choose one."},
    {"RiseWithoutAudio", {"--rise", "3", "-o", "/no/such/sos.mid", "SOS"}, "", ExitUsage,
     "--rise sets the keyed tone of audio files and of live play; give -o an audio file name, such as sos.flac, or --play."},
    // Live play takes the tone's and the band's options on the built-in output only, checked before anything sounds.
    {"ToneForTheInstrumentLive", {"--play", "--midi-output", "GM", "--tone", "700", "SOS"}, "", ExitUsage,
     "--tone sets the keyed tone of the built-in output; --midi-output GM plays its own sound. Play on --midi-output "
     "builtin, or leave --tone out."},
    {"NoiseForAPortLive", {"--play", "--midi-output", "fluid", "--snr", "6", "SOS"}, "", ExitUsage,
     "--snr adds noise to the keyed tone of the built-in output; --midi-output fluid plays its own sound. Play on "
     "--midi-output builtin, or leave --snr out."},
    {"PitchPerWordForTheInstrumentLive", {"--play", "--midi-output", "gm", "--tone", "500-800", "SOS"}, "", ExitUsage,
     "--tone sets the keyed tone of the built-in output; --midi-output gm plays its own sound. Play on --midi-output "
     "builtin, or leave --tone out."},
    {"FadingForTheInstrumentInCopy", {"--copy", "--midi-output", "gm", "--qsb", "10", "EE"}, "", ExitUsage,
     "--qsb fades the keyed tone of the built-in output; --midi-output gm plays its own sound. Play on --midi-output "
     "builtin, or leave --qsb out."},
    {"RiseTooLongLive", {"--play", "--midi-output", "builtin", "--wpm", "60", "--rise", "20.5", "SOS"}, "", ExitFailure,
     "The rise time must be between 1 and 20 ms."},
    {"VolumeOutOfRangeLive", {"--play", "--volume", "3", "SOS"}, "", ExitFailure, "The volume must be between -60 and 0 dBFS."},
    {"ProgramOutOfRange", {"--program", "128", "-o", "/no/such/sos.mid", "SOS"}, "", ExitFailure,
     "The program must be a General MIDI program from 0 to 127."},
    // --program with an audio file plays that instrument, as --soundfont does.
    {"ProgramImpliesTheInstrument", {"--program", "5", "--sample-rate", "96001", "-o", "/no/such/sos.wav", "SOS"}, "",
     ExitFailure, "The sample rate must be between 8000 and 96000 Hz for the instrument."},
    {"ProgramWithoutAFile", {"--program", "5", "SOS"}, "", ExitUsage,
     "--program chooses the instrument of MIDI files and of --instrument audio; give -o such a file, such as sos.mid."},
    {"SampleRateWithoutAudio", {"--sample-rate", "48000", "-o", "/no/such/sos.mid", "SOS"}, "", ExitUsage,
     "--sample-rate is for audio files; give -o an audio file name, such as sos.flac."},
    {"SoundFontWithoutAudio", {"--soundfont", "/no/such/gm.sf2", "SOS"}, "", ExitUsage,
     "--soundfont is for audio files; give -o an audio file name, such as sos.flac."},
    {"MissingSoundFont", {"--soundfont", "/no/such/gm.sf2", "-o", "/no/such/sos.flac", "SOS"}, "", ExitFailure,
     "Cannot read the SoundFont \"/no/such/gm.sf2\". No such file or directory. The Debian packages "
     "timgm6mb-soundfont and fluid-soundfont-gm provide a General MIDI SoundFont."},
    // Over three hours at 192 kHz: refused before a render could start.
    {"WavTooBig", {"--wpm", "5", "--sample-rate", "192000", "-o", "/no/such/big.wav", [] {
                       std::string Text;
                       for (int Word = 0; Word < 1000; ++Word)
                           Text += "PARIS ";
                       return Text;
                   }()},
     "", ExitFailure, "The audio would take 4.3 GiB, more than a WAV file can hold (4 GiB). Save it as FLAC instead."},
    {"StandardOutputTwice", {"-o", "-", "-o", "-", "SOS"}, "", ExitUsage, StandardOutputTwice},
    {"StandardOutputUnderTwoNames", {"-o", "-", "-o", "/dev/stdout", "SOS"}, "", ExitUsage, StandardOutputTwice},
    {"StandardOutputUnderItsDescriptor", {"-o", "/proc/self/fd/1", "-o", "/dev/fd/1", "SOS"}, "", ExitUsage,
     StandardOutputTwice},
    {"TypeWithoutStandardOutput", {"-t", "wav", "-o", "/no/such/sos.mid", "SOS"}, "", ExitUsage,
     "--type names the type of standard output; give -o - as well."},
    // Decoding takes only the Morse code and --alphabet.
    {"DecodeWithAFile", {"--decode", "-o", "/no/such/sos.mid", "..."}, "", ExitUsage, "--output excludes --decode"},
    {"DecodeWithASpeed", {"--decode", "--wpm", "20", "..."}, "", ExitUsage, "--wpm excludes --decode"},
    {"DecodeWithPlay", {"--play", "--decode", "..."}, "", ExitUsage, "--play excludes --decode"},
    {"AlphabetWithoutDecode", {"--alphabet", "russian", "SOS"}, "", ExitUsage,
     "--alphabet is for --decode, --listen and the built-in words of --words."},
    // Practice text: one material instead of a text, its length and seed, and the band.
    {"KochLessonOutOfRange", {"--koch", "42"}, "", ExitFailure, "The Koch lesson must be between 2 and 41 for this order."},
    {"KochOrderTwice", {"--koch", "3", "--koch-order", "KMUK"}, "", ExitFailure, "The Koch order has \"K\" more than once."},
    {"KochOrderWithoutKoch", {"--chars", "KM", "--koch-order", "cwops"}, "", ExitUsage, "--koch-order requires --koch"},
    {"CharactersWithoutCode", {"--chars", "KM#"}, "", ExitFailure, "The character set has \"#\", which has no Morse code."},
    {"PracticeAndText", {"--callsigns", "SOS"}, "", ExitUsage, "TEXT excludes --callsigns"},
    {"TwoMaterials", {"--callsigns", "--chars", "KM"}, "", ExitUsage, "--chars excludes --callsigns"},
    {"MissingWordFile", {"--words", "/no/such/words.txt"}, "", ExitFailure,
     "Cannot read file \"/no/such/words.txt\". No such file or directory"},
    {"GroupsWithoutPractice", {"--groups", "5", "SOS"}, "", ExitUsage,
     "--groups is for practice text; give --koch, --chars, --callsigns or --words."},
    {"GroupsAndMinutes", {"--koch", "5", "--groups", "5", "--minutes", "1"}, "", ExitUsage, "--groups excludes --minutes"},
    {"GroupSizeForCallsigns", {"--callsigns", "--group-size", "3"}, "", ExitUsage,
     "--group-size is for the random groups of --koch and --chars."},
    {"GroupSizeRange", {"--koch", "5", "--group-size", "7-2"}, "", ExitFailure,
     "The group size must be between 1 and 20 characters, the smaller first."},
    {"MinutesInMusicalMode", {"--koch", "5", "--musical", "--minutes", "1"}, "", ExitUsage,
     "--minutes is for Morse mode, not --musical."},
    {"SeedNotANumber", {"--koch", "5", "--seed", "-1"}, "", ExitUsage,
     "--seed: Give a whole number from 0 to 18446744073709551615."},
    {"SnrWithoutAudio", {"--snr", "6", "SOS"}, "", ExitUsage,
     "--snr adds noise to the keyed tone of audio files and of live play; give -o an audio file name, such as sos.flac, "
     "or --play."},
    {"SnrOutOfRange", {"--snr=-21", "-o", "/no/such/sos.wav", "SOS"}, "", ExitFailure,
     "The signal-to-noise ratio must be between -20 and 40 dB."},
    {"FadeNotAFade", {"--qsb", "deep", "-o", "/no/such/sos.wav", "SOS"}, "", ExitUsage,
     "--qsb: Give a depth in dB and perhaps a rate in Hz, such as 10 or 10@0.3."},
    {"FadeTooDeep", {"--qsb", "41", "-o", "/no/such/sos.wav", "SOS"}, "", ExitFailure,
     "The fading depth must be between 1 and 40 dB."},
    {"QrmWithInstrument", {"--qrm", "2", "--instrument", "-o", "/no/such/sos.wav", "SOS"}, "", ExitUsage,
     "--qrm adds other stations beside the keyed tone, which --instrument, --soundfont and --program replace; choose one."},
    {"ToneRangeBackwards", {"--tone", "900-500", "-o", "/no/such/sos.wav", "SOS"}, "", ExitFailure,
     "A range of tones must be two pitches from 100 to 4000 Hz, the lower first."},
    {"RampTooSteep", {"--qrq", "0.05", "SOS"}, "", ExitFailure, "The speed ramp must add 1 WPM every 0.1 to 600 minutes."},
    {"UnknownAlphabet", {"--decode", "--alphabet", "greek", "..."}, "", ExitUsage, "--alphabet: Give latin or russian."},
    {"BlankMorse", {"--decode"}, " \n", ExitFailure, "Enter Morse code to decode."},
    {"MorseTooLong", {"--decode"}, std::string(8 * MaxMorseTextLength + 1, '.'), ExitFailure,
     "The text is too long to decode. The limit is 2000000 characters."},
};

void PrintTo(const TErrorCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class CliErrorTest : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(CliErrorTest, ReportsOneLineAndPrintsNothing)
{
    const TErrorCase& Case = GetParam();
    const TRun Result = RunCommand(Case.Args, Case.Input);
    EXPECT_EQ(Result.Status, Case.Status);
    EXPECT_EQ(Result.Err, Case.Message + "\n");
    EXPECT_EQ(Result.Out, "");
}

INSTANTIATE_TEST_SUITE_P(Cli, CliErrorTest, ::testing::ValuesIn(ErrorCases),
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

// A text of exactly the limit encodes; the final line break of standard input does not count.
TEST(Cli, TextOfTheLimitEncodes)
{
    const TRun Result = RunCommand({}, std::string(MaxMorseTextLength, 'E') + "\r\n");
    EXPECT_EQ(Result.Status, ExitOk) << Result.Err;
    EXPECT_EQ(Result.Out.size(), 2 * std::size_t{MaxMorseTextLength}); // ". . ... ." and a newline
}

// Unknown codes decode to "?", each reported with where it starts; the text is still printed.
TEST(Cli, UnknownMorseCodesAreReportedWithLineAndColumn)
{
    const TRun Result = RunCommand({"--decode"}, "... ........ --- x\r\n\n  .-.. ..--- ?\n");
    EXPECT_EQ(Result.Status, ExitFailure);
    EXPECT_EQ(Result.Out, "S?O?\n\nL2?\n");
    EXPECT_EQ(Result.Err, "Unknown Morse code \"........\" at line 1, column 5.\n"
                          "Unknown Morse code \"x\" at line 1, column 18.\n"
                          "Unknown Morse code \"?\" at line 3, column 14.\n");
}

// Characters without a code keep their word gaps, and one warning names each of them once; "=" is the
// prosign BT and prosigns are one sign, so neither is warned of.
TEST(Cli, WarnsOnceOfCharactersWithoutCode)
{
    const TRun Warned = RunCommand({"A=B&C+D$E==<AR><X"});
    EXPECT_EQ(Warned.Status, ExitOk);
    EXPECT_EQ(Warned.Out, ".- -...- -... / -.-. / -.. / . -...- -...- .-.-. / -..-\n");
    EXPECT_EQ(Warned.Err, "Warning: 4 characters have no Morse code and became word gaps: & + $ <\n");
    const TRun Quiet = RunCommand({"--quiet", "A=B"});
    EXPECT_EQ(Quiet.Status, ExitOk);
    EXPECT_EQ(Quiet.Err, "");
    std::string Many = "E";
    for (char16_t Ch = u'\u4E00'; Ch < u'\u4E00' + 25; ++Ch)
        Many += EncodeUtf8(std::u16string(1, Ch));
    EXPECT_THAT(RunCommand({Many}).Err, ::testing::MatchesRegex("Warning: 25 characters have no Morse code and became "
                                                                "word gaps:( [^ ]+){20} \\.\\.\\.\n"));
}

// Spaced out at the slowest overall speed, a long text outlasts what a MIDI file can count.
TEST(Cli, FarnsworthTooSlowForTheTextSaysSo)
{
    const TRun Result = RunCommand({"--wpm", "60", "--farnsworth", "5", "E" + std::string(249000, ' ') + "T"});
    EXPECT_EQ(Result.Status, ExitFailure);
    EXPECT_EQ(Result.Err, "The text is too long for these speeds: spaced at 5 words per minute it would last longer "
                          "than a MIDI file can hold at 60 words per minute (186 hours, less for one long pause). "
                          "Shorten the text or raise --farnsworth.\n");
}

// The help is wrapped between words at the width given, each long line continuing under its description.
TEST(Cli, HelpFitsTheWidth)
{
    for (const std::size_t Width : {40u, 80u}) {
        const std::string Help = RunCommand({"--help"}, "", {.Columns = Width}).Out;
        std::istringstream Lines(Help);
        for (std::string Line; std::getline(Lines, Line);)
            EXPECT_LE(Line.size(), Width) << Line;
        EXPECT_THAT(Help, ::testing::HasSubstr("\n  -q,--quiet                  Print no"));
    }
    EXPECT_EQ(WrapHelp("  -x    one two three four\nlong-word-here and\n", 32),
              "  -x    one two three four\nlong-word-here and\n");
    EXPECT_EQ(WrapHelp("  -x    one two three four\nlong-word-here and\n", 12),
              "-x    one\ntwo three\nfour\nlong-word-here\nand\n");
}

// A terminal takes no binary file, however it is named.
TEST(Cli, RefusesATerminalAsOutputFile)
{
    int Master = -1, Slave = -1;
    char Name[256];
    ASSERT_EQ(::openpty(&Master, &Slave, Name, nullptr, nullptr), 0);
    const TRun Result = RunCommand({"-o", Name, "E"});
    ::close(Master);
    ::close(Slave);
    EXPECT_EQ(Result.Status, ExitFailure);
    EXPECT_EQ(Result.Err, "Cannot write file \"" + std::string(Name) +
                              "\". It is a terminal, which cannot take a binary file; redirect it to a file or a pipe.\n");
}

TEST(Cli, HelpAndVersionGoToStandardOutput)
{
    const TRun Help = RunCommand({"--help"}, "", {.Columns = 1000});
    EXPECT_EQ(Help.Status, ExitOk);
    EXPECT_NE(Help.Out.find("Usage: vossik-cli [OPTIONS] [TEXT...]"), std::string::npos) << Help.Out;
    // The audio types are libsndfile's and the instrument's sample rates FluidSynth's, asked for the help.
    EXPECT_THAT(Help.Out, ::testing::HasSubstr(".mid (or none) for a Standard MIDI File, .musicxml or .mxl (compressed) for "
                                               "sheet music in Musical mode, or audio: .aiff, "));
    EXPECT_THAT(Help.Out, ::testing::HasSubstr("Sample rate of audio files in Hz, 8000..192000, with --instrument 8000..96000 "
                                               "(default 44100; .opus takes 8000, 12000, 16000, 24000, 48000, default 48000)"));
    EXPECT_THAT(Help.Out, ::testing::HasSubstr("\nExamples:\n  vossik-cli -o sos.mid -o sos.flac SOS "));
    EXPECT_EQ(Help.Err, "");

    const TRun Version = RunCommand({"--version"});
    EXPECT_EQ(Version.Status, ExitOk);
    EXPECT_EQ(Version.Out, "vossik-cli " VOSSIK_VERSION "\n");
}

using CliFileTest = testing::TScratchFolderTest;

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
    EXPECT_EQ(Result.Out, "--.- ..\n");
}

// Any rejected run leaves an existing output file as it was and creates none, whichever of several
// outputs is rejected.
TEST_F(CliFileTest, FailedRunsWriteNoFile)
{
    const fs::path Old = Dir / "old.mid", New = Dir / "new.mid", Audio = Dir / "new.flac";
    WriteText(Old, "previous");
    const std::vector<std::vector<std::string>> Runs = {
        {"--musical", "--bpm", "301", "SOS"}, {"   "}, {"+++"}, {"\xFF"}, {"--note", "Q", "SOS"}, {"--bogus", "SOS"},
        {"--wpm", "4", "SOS"}, {"--farnsworth", "19", "SOS"}, {"--sample-rate", "200000", "SOS"},
        {"--soundfont", Old.string(), "SOS"}, {"-o", (Dir / "new.mp4").string(), "SOS"},
        {"--rise", "30", "SOS"},
        {"-o", (Dir / "new.midi").string(), "SOS"}, {"--decode", "..."}, {"-o", (Dir / "new.musicxml").string(), "SOS"},
        {"--musical", "-o", (Dir / "new.mxl").string(), "-o", (Dir / "new.mp4").string(), "SOS"},
    };
    for (const fs::path& Target : {Old, New}) {
        for (std::vector<std::string> Args : Runs) {
            Args.insert(Args.begin(), {"-o", Target.string(), "-o", Audio.string()});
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

// What midicsv lists for a Morse-mode file of one key: the notes as (start, duration), then the end of track.
std::string MorseCsv(int Key, std::initializer_list<std::pair<int, int>> Notes, int EndTick, int Tempo = 500000)
{
    std::string Csv = "0, 0, Header, 0, 1, 480\n1, 0, Start_track\n1, 0, Tempo, " + std::to_string(Tempo) +
                      "\n1, 0, Time_signature, 4, 2, 24, 8\n1, 0, Program_c, 0, 80\n";
    const std::string K = std::to_string(Key);
    for (const auto& [Start, Duration] : Notes) {
        Csv += "1, " + std::to_string(Start) + ", Note_on_c, 0, " + K + ", 100\n";
        Csv += "1, " + std::to_string(Start + Duration) + ", Note_off_c, 0, " + K + ", 0\n";
    }
    return Csv + "1, " + std::to_string(EndTick) + ", End_track\n0, 0, End_of_file\n";
}

const std::string SosCsv =
    MorseCsv(77, {{0, 64}, {128, 64}, {256, 64}, {512, 192}, {768, 192}, {1024, 192}, {1408, 64}, {1536, 64}, {1664, 64}},
             1920);
const std::string ECsv = MorseCsv(77, {{0, 64}}, 256);
const std::string EJson = R"({"display":".","notes":[[0,64,0,0]],"totalTicks":256,"loopTicks":512,)"
                          R"("tempoMicroseconds":500000,"beatsPerBar":4,"beatDenominator":4})" "\n";
const std::string TooLong = "The text is too long to encode. The limit is 250000 characters.\n";
const std::string Sos = "... --- ...\n";
// Plays through the built-in synthesizer into ALSA's null device: real playback without a sound card.
// The null device never blocks, so FluidSynth's audio thread writes to it without pause; run as a user
// without real-time rights, since as root that thread would take the real-time class and starve the player.
const std::map<std::string, std::string> NullSoundCard = {{"null.conf", "pcm.!default { type null }\n"}};
const std::string PlayOnNullSoundCard = std::string("ALSA_CONFIG_PATH=null.conf VOSSIK_MIDI_OUTPUT=builtin ") +
                                        (geteuid() == 0 ? "setpriv --bounding-set -sys_nice " : "");

// The sample rate, channels and type of an audio file, as libsndfile reads them.
SF_INFO AudioInfo(const fs::path& Path)
{
    SF_INFO Info{};
    SNDFILE* File = sf_open(Path.c_str(), SFM_READ, &Info);
    if (!File)
        throw std::runtime_error("libsndfile cannot read " + Path.string() + ": " + sf_strerror(nullptr));
    sf_close(File);
    return Info;
}

// The outputs that a manual page names in a section: the bold words between the section's heading
// (".B VOSSIK_MIDI_OUTPUT" or ".BI \\-\\-midi\\-output") and the next paragraph, options left out.
std::set<std::string> ManualOutputNames(const std::string& Page, const std::string& Heading)
{
    std::set<std::string> Names;
    std::istringstream Lines(ReadText(fs::path(VOSSIK_SOURCE_DIR) / "packaging" / Page));
    bool Inside = false;
    for (std::string Line; std::getline(Lines, Line);) {
        if (Line.starts_with(Heading))
            Inside = true;
        else if (Inside && (Line.starts_with(".TP") || Line.starts_with(".SH")))
            break;
        else if (Inside && Line.starts_with(".B ") && Line != ".B list" && Line[3] != '\\')
            Names.insert(Line.substr(3));
    }
    return Names;
}

// The manual pages name every output that --midi-output list shows on a machine without MIDI ports.
TEST_F(CliFileTest, ManualPagesNameTheListedOutputs)
{
    const auto [Listed, Status] =
        Shell("JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER=vossik-none " + std::string(VOSSIK_CLI_PROGRAM) +
              " --midi-output list 2>/dev/null");
    ASSERT_EQ(Status, ExitOk);
    std::set<std::string> Outputs;
    std::istringstream Lines(Listed);
    for (std::string Line; std::getline(Lines, Line);)
        Outputs.insert(Line);
    EXPECT_EQ(ManualOutputNames("vossik-cli.1.in", ".BI \\-\\-midi\\-output"), Outputs);
    EXPECT_EQ(ManualOutputNames("vossik-cli.1.in", ".B VOSSIK_MIDI_OUTPUT"), Outputs);
    EXPECT_EQ(ManualOutputNames("vossik.1.in", ".B VOSSIK_MIDI_OUTPUT"), Outputs);
}

// Standard output holds one product whatever its name: the MIDI file alone under /dev/stdout, or the type
// --type names, written whole through a pipe that cannot seek.
TEST_F(CliFileTest, StandardOutputHoldsOneProductOfItsType)
{
    const TRun Midi = RunCommand({"-o", "/dev/stdout", "SOS"});
    EXPECT_EQ(Midi.Status, ExitOk) << Midi.Err;
    EXPECT_EQ(Midi.Out, RunCommand({"-o", "-", "SOS"}).Out);
    EXPECT_TRUE(Midi.Out.starts_with("MThd"));

    const std::string Program = VOSSIK_CLI_PROGRAM;
    for (const char* Type : {"wav", "FLAC", "mp3"}) {
        const fs::path Piped = Dir / (std::string("piped.") + Type);
        EXPECT_EQ(Shell(Program + " -t " + Type + " -o - SOS | cat > " + Quoted(Piped)).second, ExitOk) << Type;
        EXPECT_EQ(AudioInfo(Piped).channels, 1) << Type;
    }
    EXPECT_EQ(AudioInfo(Dir / "piped.wav").format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);

    const TRun Unknown = RunCommand({"-t", "mp4", "-o", "-", "SOS"});
    EXPECT_EQ(Unknown.Status, ExitUsage);
    EXPECT_TRUE(Unknown.Err.starts_with("--type: \"mp4\" names no type of file. Give one of .mid, ")) << Unknown.Err;
    const TRun Terminal = RunCommand({"-t", "wav", "-o", "-", "SOS"}, "", {.Out = true});
    EXPECT_EQ(Terminal.Err, "Standard output is a terminal, which cannot take an audio file. Redirect it to a file or "
                            "a pipe, or give -o a file name.\n");
}

// Several -o: each file in its own type, extensions in any letter case; another run with one output
// rejected writes none of them.
TEST_F(CliFileTest, SeveralOutputsAreAllCheckedThenAllWritten)
{
    const fs::path Midi = Dir / "sos.mid", Wav = Dir / "sos.WAV", Flac = Dir / "sos.flac";
    const TRun Result =
        RunCommand({"-o", Midi.string(), "-o", Wav.string(), "--sample-rate", "22050", "-o", Flac.string(), "SOS"});
    ASSERT_EQ(Result.Status, ExitOk) << Result.Err;
    EXPECT_EQ(Result.Out, "... --- ...\n");
    EXPECT_EQ(Result.Err, ""); // no progress where standard error is no terminal
    EXPECT_EQ(Shell(std::string(MIDICSV_PROGRAM) + " " + Quoted(Midi)).first, SosCsv);
    for (const auto& [Path, Type] : {std::pair{Wav, SF_FORMAT_WAV}, std::pair{Flac, SF_FORMAT_FLAC}}) {
        const SF_INFO Info = AudioInfo(Path);
        EXPECT_EQ(Info.format & SF_FORMAT_TYPEMASK, Type) << Path;
        EXPECT_EQ(Info.samplerate, 22050) << Path;
        EXPECT_EQ(Info.channels, 1) << Path;
        EXPECT_GT(Info.frames, 22050) << Path; // SOS lasts 1.2 s
    }

    const std::string MidiBytes = ReadText(Midi), WavBytes = ReadText(Wav);
    const TRun Rejected = RunCommand({"-o", Midi.string(), "-o", Wav.string(), "-o", (Dir / "x.mp4").string(), "E"});
    EXPECT_EQ(Rejected.Status, ExitFailure);
    EXPECT_EQ(ReadText(Midi), MidiBytes);
    EXPECT_EQ(ReadText(Wav), WavBytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 3);
}

// Sheet music in Musical mode beside a MIDI file in one run: the key keeps the flat it was named with.
TEST_F(CliFileTest, SheetMusicIsWrittenBesideOtherOutputs)
{
    const fs::path Midi = Dir / "sos.mid", Score = Dir / "sos.musicxml", Compressed = Dir / "sos.mxl";
    const TRun Result = RunCommand({"--musical", "--meter", "6/8", "--dot", "16", "--note", "Bb4", "-o", Midi.string(), "-o",
                                    Score.string(), "-o", Compressed.string(), "SOS"});
    ASSERT_EQ(Result.Status, ExitOk) << Result.Err;
    TMorseSettings Settings = DefaultMorseSettings();
    Settings.Mode = TMorseMode::mmMusical;
    Settings.BeatsPerBar = 6;
    Settings.BeatDenominator = 8;
    Settings.DotDenominator = 16;
    const TMorseSequence Sequence = BuildMorseSequence(u"SOS", Settings);
    EXPECT_EQ(ReadText(Score), BuildMorseMusicXml(Sequence, Settings, 70, TNoteSpelling{true, {}}, u"SOS"));
    EXPECT_NE(ReadText(Score).find("<step>B</step>\n          <alter>-1</alter>"), std::string::npos);
    EXPECT_EQ(Shell("unzip -p " + Quoted(Compressed) + " score.musicxml").first, ReadText(Score));
    EXPECT_EQ(ReadText(Midi), BuildMorseMidi(Sequence, 70));
}

// One command line as a user types it into bash, run in an empty folder: "vossik-cli" is the built program.
struct TShellCase {
    const char* Name;
    std::string Command;
    std::string Input = "";                         // standard input
    std::map<std::string, std::string> Given = {};   // files in the folder before the run
    int Status = ExitOk;
    ::testing::Matcher<const std::string&> Out = "", Err = "";
    std::map<std::string, std::string> Written = {}; // new files, as midicsv lists them
};

void PrintTo(const TShellCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

const TShellCase ShellCases[] = {
    // The text is refused as soon as it is known to be too long, whatever the source.
    {.Name = "EndlessFileStopsAtTheLimit", .Command = "vossik-cli -i /dev/zero", .Status = ExitFailure, .Err = TooLong},
    {.Name = "EndlessPipeStopsAtTheLimit", .Command = "yes SOS | vossik-cli", .Status = ExitFailure, .Err = TooLong},
    // One final line break of standard input or of a file is not part of the text; inner ones stay.
    {.Name = "FinalLineBreakIsNoWordGap",
     .Command = "vossik-cli -o piped.mid && vossik-cli -o argument.mid SOS",
     .Input = "SOS\n",
     .Out = Sos + Sos,
     .Written = {{"piped.mid", SosCsv}, {"argument.mid", SosCsv}}},
    {.Name = "FinalCrLfOfAFileDropped", .Command = "vossik-cli -i text.txt", .Given = {{"text.txt", "E\r\n\nT\r\n"}},
     .Out = ".\n\n-\n"},
    // An empty file name is a bad command line.
    {.Name = "EmptyOutputName", .Command = "vossik-cli -o '' SOS", .Status = ExitUsage,
     .Err = "--output: The file name is empty.\n"},
    {.Name = "EmptyInputName", .Command = "vossik-cli -i ''", .Input = "SOS", .Status = ExitUsage,
     .Err = "--input: The file name is empty.\n"},
    // "-" is standard input or output; the MIDI bytes on standard output are those of the saved file.
    {.Name = "DashInputIsStandardInput", .Command = "vossik-cli -i -", .Input = "SOS\n", .Out = Sos},
    {.Name = "DashOutputIsStandardOutput",
     .Command = "vossik-cli -o - SOS > piped.mid && vossik-cli -o saved.mid SOS > /dev/null && cmp piped.mid saved.mid",
     .Written = {{"piped.mid", SosCsv}, {"saved.mid", SosCsv}}},
    {.Name = "DashOutputRefusesATerminal", .Command = "script -qec 'vossik-cli -o - SOS' /dev/null",
     .Status = ExitFailure,
     .Out = "Standard output is a terminal, which cannot take a MIDI file. Redirect it to a file or a pipe, or give -o "
            "a file name.\r\n"},
    {.Name = "DashOutputRefusesJson", .Command = "vossik-cli -o - --json SOS", .Status = ExitUsage,
     .Err = "--json and -o - both write to standard output; choose one.\n"},
    {.Name = "DashOutputSendsTheLiveCodeToStandardError",
     .Command = PlayOnNullSoundCard + ("vossik-cli -o - --play E > e.mid"),
     .Given = NullSoundCard,
     .Err = ".\n",
     .Written = {{"e.mid", ECsv}}},
    // Listing the outputs goes alone.
    {.Name = "ListAlone", .Command = "vossik-cli --midi-output list", .Out = ::testing::EndsWith("builtin\ngm\n")},
    {.Name = "ListWithAFile", .Command = "vossik-cli --midi-output list -o x.mid E", .Status = ExitUsage,
     .Err = "--midi-output list only lists the outputs; give it no other option or text.\n"},
    {.Name = "ListWithPlay", .Command = "vossik-cli --midi-output list --play", .Status = ExitUsage,
     .Err = "--midi-output list only lists the outputs; give it no other option or text.\n"},
    // Standard output stays one JSON document while the code is played.
    {.Name = "JsonWhilePlaying", .Command = PlayOnNullSoundCard + ("vossik-cli --json --play E"),
     .Given = NullSoundCard, .Out = EJson, .Err = ".\n"},
    // Dot lengths as numbers or fractions.
    {.Name = "DotAsAFraction", .Command = "vossik-cli --musical --dot 1/16 --json E",
     .Out = ::testing::HasSubstr(R"("notes":[[0,120,0,0]])")},
    // Flats as well as sharps.
    {.Name = "FlatNoteNames", .Command = "vossik-cli --note Db4 -o db.mid E && vossik-cli --note Bb3 -o bb.mid E",
     .Out = ".\n.\n", .Written = {{"db.mid", MorseCsv(61, {{0, 64}}, 256)}, {"bb.mid", MorseCsv(58, {{0, 64}}, 256)}}},
    // A name without an extension gets a MIDI file, as it always did.
    {.Name = "NoExtensionIsMidi", .Command = "vossik-cli -o sos E", .Out = ".\n", .Written = {{"sos", ECsv}}},
    // A value that does not parse is a bad command line; a number out of range is a rejected setting.
    {.Name = "EmptyNumber", .Command = "vossik-cli --musical --bpm '' E", .Status = ExitUsage,
     .Err = "--bpm: Give a whole number, such as 120.\n"},
    {.Name = "WordForANumber", .Command = "vossik-cli --musical --bpm abc E", .Status = ExitUsage,
     .Err = "--bpm: Give a whole number, such as 120.\n"},
    {.Name = "BPMOutOfRange", .Command = "vossik-cli --musical --bpm 500 E", .Status = ExitFailure,
     .Err = "BPM must be between 20 and 300.\n"},
    {.Name = "NoteOutOfRange", .Command = "vossik-cli --note 200 E", .Status = ExitFailure,
     .Err = "The note must be a MIDI key from 21 to 108 (A0 to C8).\n"},
    {.Name = "DotOutOfRange", .Command = "vossik-cli --musical --dot 64 E", .Status = ExitFailure,
     .Err = "Dot length must be 1/8, 1/16 or 1/32.\n"},
    {.Name = "MeterOutOfRange", .Command = "vossik-cli --musical --meter 4/5 E", .Status = ExitFailure,
     .Err = "The time signature denominator must be 2, 4, 8 or 16.\n"},
    // A pipe as the target gets the whole file once its reader is there.
    {.Name = "PipeWithAReader", .Command = "mkfifo f.mid && (vossik-cli -o f.mid E >/dev/null &) && head -c 4 f.mid && rm f.mid",
     .Out = "MThd"},
    // A reader that goes away early is a write error of that file, not the end of the program.
    {.Name = "PipeReaderGoesAway",
     .Command = "mkfifo f.mid && (head -c 1 f.mid >/dev/null &) && vossik-cli -o f.mid \"$(printf 'PARIS %.0s' "
                "$(seq 20000))\" >/dev/null; status=$?; rm f.mid; exit $status",
     .Status = ExitFailure, .Err = ::testing::EndsWith("/f.mid\". Broken pipe\n")},
    // Decoding: blanks at the edges of a line give no space; the en dash is a dash.
    {.Name = "DecodeEdgeBlanksAndEnDash", .Command = "vossik-cli --decode '   ... \u2013\u2013\u2013 ...   '",
     .Out = "SOS\n"},
    // Piped, the help is wrapped at 80 columns, between words.
    {.Name = "HelpStatesTheStatuses", .Command = "vossik-cli --help | grep -A1 '^Exit status'",
     .Out = "Exit status: 0 on success, 1 when the text, a setting or a file is rejected (or\nno Morse is heard), 2 for a bad command line.\n"},
    // UTF-16 with a byte order mark, from a file or standard input.
    {.Name = "Utf16WithByteOrderMark",
     .Command = "vossik-cli -i le.txt && vossik-cli",
     .Input = std::string("\xFE\xFF\0S\0O\0S\0\n", 10),
     .Given = {{"le.txt", std::string("\xFF\xFES\0O\0S\0\r\0\n\0", 12)}},
     .Out = Sos + Sos},
    {.Name = "Utf16CutShort", .Command = "vossik-cli -i odd.txt", .Given = {{"odd.txt", std::string("\xFF\xFES\0O\0S", 7)}},
     .Status = ExitFailure, .Err = "The text is not valid UTF-16 (byte 7).\n"},
    // The help says which number of a JSON note is which.
    {.Name = "HelpNamesTheJsonNoteFields",
     .Command = "vossik-cli --help | tr -s ' \\n' ' ' | grep -o 'each note is [^]]*]'",
     .Out = "each note is [startTick, durationTicks, displayStart, sourceStart]\n"},
    // The speed is the tempo: 9,000,000/N microseconds a quarter note, rounded (818181.8 for 11). Farnsworth
    // timing at 10 of 20 words per minute adds 3200 * 10 / 190 ticks to each of the 3 units of the gap
    // between E and T and of the word gap after T.
    {.Name = "SpeedAndFarnsworthInTheMidiFile",
     .Command = "vossik-cli --wpm 11 -o slow.mid E && vossik-cli --wpm 20 --farnsworth 10 -o spaced.mid ET",
     .Out = ".\n. -\n",
     .Written = {{"slow.mid", MorseCsv(77, {{0, 64}}, 256, 818182)},
                 {"spaced.mid", MorseCsv(77, {{0, 64}, {256 + 505, 192}}, 640 + 1011, 450000)}}},
    // The code the program prints decodes back to the text.
    {.Name = "DecodeWhatWasEncoded", .Command = "vossik-cli | vossik-cli --decode", .Input = "CQ DE\nSOS 73?\n",
     .Out = "CQ DE\nSOS 73?\n"},
    // A missing sound card is reported in our one line, without ALSA's own messages.
    {.Name = "NoSoundCardInOneLine", .Command = "ALSA_CARD=VossikNoSuchCard VOSSIK_MIDI_OUTPUT=builtin vossik-cli --play E",
     .Status = ExitFailure, .Err = ::testing::MatchesRegex("Could not play MIDI: [^\n]+\n")},
};

// Runs Command with bash in Work, with Input on standard input; JACK finds no server, so that the
// outputs are the same on every run.
TRun RunInShell(const std::string& Command, const std::string& Input, const fs::path& Work, const fs::path& Scratch)
{
    WriteText(Scratch / "in", Input);
    const char* const Path = std::getenv("PATH");
    std::vector<std::string> Environment = {
        "PATH=" + fs::path(VOSSIK_CLI_PROGRAM).parent_path().string() + ":" + (Path ? Path : "/usr/bin:/bin"),
        "JACK_NO_START_SERVER=1", "JACK_DEFAULT_SERVER=vossik-cli-tests-none"};
    for (char** Entry = environ; *Entry; ++Entry)
        if (!std::string_view(*Entry).starts_with("PATH=") && !std::string_view(*Entry).starts_with("JACK_") &&
            !std::string_view(*Entry).starts_with("VOSSIK_"))
            Environment.emplace_back(*Entry);
    std::vector<char*> Envp;
    for (std::string& Entry : Environment)
        Envp.push_back(Entry.data());
    Envp.push_back(nullptr);

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 0, (Scratch / "in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 1, (Scratch / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&Actions, 2, (Scratch / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&Actions, Work.c_str());
    const char* Args[] = {"bash", "-c", Command.c_str(), nullptr};
    pid_t Child;
    const int Spawned = posix_spawn(&Child, "/bin/bash", &Actions, nullptr, const_cast<char**>(Args), Envp.data());
    posix_spawn_file_actions_destroy(&Actions);
    if (Spawned != 0)
        throw std::runtime_error("cannot run bash");
    int Status;
    ::waitpid(Child, &Status, 0);
    return {WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, ReadText(Scratch / "out"), ReadText(Scratch / "err")};
}

class CliShellTest : public CliFileTest, public ::testing::WithParamInterface<TShellCase> {};

TEST_P(CliShellTest, StatusStreamsAndFiles)
{
    const TShellCase& Case = GetParam();
    const fs::path Work = Dir / "work";
    fs::create_directory(Work);
    for (const auto& [Name, Contents] : Case.Given)
        WriteText(Work / Name, Contents);

    const TRun Result = RunInShell(Case.Command, Case.Input, Work, Dir);
    EXPECT_EQ(Result.Status, Case.Status);
    EXPECT_THAT(Result.Out, Case.Out);
    EXPECT_THAT(Result.Err, Case.Err);

    std::map<std::string, std::string> Written;
    for (const fs::directory_entry& Entry : fs::directory_iterator(Work))
        if (const std::string Name = Entry.path().filename().string(); !Case.Given.contains(Name))
            Written[Name] = Shell(std::string(MIDICSV_PROGRAM) + " " + Quoted(Entry.path())).first;
    EXPECT_EQ(Written, Case.Written);
}

INSTANTIATE_TEST_SUITE_P(Cli, CliShellTest, ::testing::ValuesIn(ShellCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A run with several files that fails on one of them changes none: the first target keeps its old
// content and no temporary file is left.
struct TAllOrNothingCase {
    const char* Name;
    std::vector<std::string> Args; // after "-o first.mid"; names are relative to the scratch folder
    std::string Reason;
};

const TAllOrNothingCase AllOrNothingCases[] = {
    {"MissingFolder", {"-o", "none/second.mid"}, "No such file or directory"},
    {"Directory", {"-o", "folder.mid"}, "Is a directory"},
    {"FileAsFolder", {"-o", "first.mid/second.mid"}, "Not a directory"},
    {"SameFileTwice", {"-o", "folder.mid/../first.mid"}, "is given more than once; give each file once."},
    {"SameNewFileTwice", {"-o", "new.mid", "-o", "folder.mid/../new.mid"}, "is given more than once; give each file once."},
    {"BrokenSoundFontAfterMidi", {"--soundfont", "broken.sf2", "-o", "second.wav"}, "the file is damaged or incomplete."},
    {"UnwritableFolder", {"-o", "locked/second.mid"}, ""},
    {"FullDevice", {"-o", "/dev/full"}, "No space left on device"},
};

void PrintTo(const TAllOrNothingCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class CliAllOrNothingTest : public CliFileTest, public ::testing::WithParamInterface<TAllOrNothingCase> {};

TEST_P(CliAllOrNothingTest, ChangesNoFile)
{
    const TAllOrNothingCase& Case = GetParam();
    WriteText(Dir / "first.mid", "old");
    fs::create_directory(Dir / "folder.mid");
    // The start of a real SoundFont, cut off where its samples begin.
    std::ifstream SoundFont(BuiltinSoundFontPath, std::ios::binary);
    std::string Start(300000, '\0');
    SoundFont.read(Start.data(), static_cast<std::streamsize>(Start.size()));
    WriteText(Dir / "broken.sf2", Start);
    const fs::path Locked = Dir / "locked";
    fs::create_directory(Locked);
    // Root may write anywhere, but not on a read-only mount.
    bool Mounted = false;
    if (std::string(Case.Name) == "UnwritableFolder") {
        if (::geteuid() == 0) {
            Mounted = ::mount(Locked.c_str(), Locked.c_str(), nullptr, MS_BIND, nullptr) == 0;
            if (!Mounted || ::mount(nullptr, Locked.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
                if (Mounted)
                    ::umount(Locked.c_str());
                GTEST_SKIP() << "no read-only mount can be made here";
            }
        } else {
            fs::permissions(Locked, fs::perms::owner_read | fs::perms::owner_exec);
        }
    }
    const std::set<std::string> Before = Listing();

    std::vector<std::string> Args = {"-o", (Dir / "first.mid").string()};
    for (const std::string& Arg : Case.Args)
        Args.push_back(Arg.starts_with("-") || Arg.starts_with("/") ? Arg : (Dir / Arg).string());
    Args.push_back("CQ");
    const TRun Result = RunCommand(Args);
    if (Mounted)
        ::umount(Locked.c_str());

    EXPECT_EQ(Result.Status, ExitFailure);
    EXPECT_THAT(Result.Err, ::testing::HasSubstr(Case.Reason)) << Result.Err;
    EXPECT_EQ(Result.Out, "");
    EXPECT_EQ(ReadText(Dir / "first.mid"), "old");
    EXPECT_EQ(Listing(), Before);
}

INSTANTIATE_TEST_SUITE_P(Cli, CliAllOrNothingTest, ::testing::ValuesIn(AllOrNothingCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Whatever the type, a full device says so, naming the file as given, and nothing reaches standard output.
TEST_F(CliFileTest, FullDeviceGivesTheSystemsReasonForEveryType)
{
    for (const char* Type : {"mid", "wav", "flac", "ogg"}) {
        const fs::path Link = Dir / (std::string("full.") + Type);
        fs::create_symlink("/dev/full", Link);
        const TRun Result = RunCommand({"-o", Link.string(), "E"});
        EXPECT_EQ(Result.Status, ExitFailure);
        EXPECT_EQ(Result.Err, "Cannot write file \"" + Link.string() + "\". No space left on device\n");
        EXPECT_EQ(Result.Out, "");
    }
}

// Practice text: the same options and seed give the same text in the .txt key and in the code, whatever
// the speed, pitches and band conditions; without a seed each run is new.
TEST_F(CliFileTest, PracticeTextFollowsTheSeedInEveryOutput)
{
    const std::vector<std::string> Lesson = {"--koch", "10", "--seed", "5", "--groups", "20"};
    const auto With = [&](std::vector<std::string> More) {
        More.insert(More.begin(), Lesson.begin(), Lesson.end());
        return RunCommand(More);
    };
    const TRun Plain = With({"-o", (Dir / "a.txt").string()});
    ASSERT_EQ(Plain.Status, ExitOk) << Plain.Err;
    const TRun OnTheBand = With({"--wpm", "30", "--tone", "500-800", "--snr", "0", "--qsb", "10", "--qrm", "2", "-o",
                                 (Dir / "b.txt").string(), "-o", (Dir / "b.flac").string()});
    ASSERT_EQ(OnTheBand.Status, ExitOk) << OnTheBand.Err;
    const std::string Key = ReadText(Dir / "a.txt");
    EXPECT_THAT(Key, ::testing::MatchesRegex("([KMURESNAPT]{5} ){19}[KMURESNAPT]{5}\n"));
    EXPECT_EQ(ReadText(Dir / "b.txt"), Key);
    EXPECT_EQ(AudioInfo(Dir / "b.flac").channels, 1);
    // The code printed is the key's: decoding it gives the key back.
    EXPECT_EQ(RunCommand({"--decode"}, With({}).Out).Out, Key);
    EXPECT_NE(RunCommand({"--koch", "10", "--groups", "20"}).Out, RunCommand({"--koch", "10", "--groups", "20"}).Out);
}

// The .txt output holds the text that was sent, whatever its source, as one line of UTF-8.
TEST_F(CliFileTest, TextOutputIsTheTextSentOnOneLine)
{
    const TRun Result = RunCommand({"-o", (Dir / "key.txt").string(), "-o", (Dir / "key.mid").string()},
                                   "Привет\r\nмир\nCQ <AR>\n");
    ASSERT_EQ(Result.Status, ExitOk) << Result.Err;
    EXPECT_EQ(ReadText(Dir / "key.txt"), "Привет мир CQ <AR>\n");
    EXPECT_EQ(Result.Out, ".--. .-. .. .-- . -\n-- .. .-.\n-.-. --.- / .-.-.\n");
}

// --minutes: as many whole callsigns as end within the time at the speed.
TEST(Cli, MinutesHoldTheGroupsThatEndInTime)
{
    const TRun Result = RunCommand({"--callsigns", "--minutes", "0.5", "--wpm", "25", "--seed", "1", "--json"});
    ASSERT_EQ(Result.Status, ExitOk) << Result.Err;
    const nlohmann::json Json = nlohmann::json::parse(Result.Out);
    const auto& Last = Json["notes"].back();
    const double Seconds = (Last[0].get<double>() + Last[1].get<double>()) * Json["tempoMicroseconds"].get<double>() / 480 / 1e6;
    EXPECT_LE(Seconds, 30);
    EXPECT_GT(Seconds, 25); // a callsign takes a few seconds at most
}

// Debian's Morse decoder copies a clean practice file as the key says, given some silence first.
TEST_F(CliFileTest, Morse2asciiCopiesAPracticeFileAsItsKeySays)
{
    const TRun Result = RunCommand({"--chars", "ABCDEFGHIKLMNOPRSTUVWXYZ0123456789", "--groups", "8", "--seed", "3", "--wpm",
                                    "20", "-o", (Dir / "p.wav").string(), "-o", (Dir / "p.txt").string()});
    ASSERT_EQ(Result.Status, ExitOk) << Result.Err;
    SF_INFO Info = AudioInfo(Dir / "p.wav");
    std::vector<short> Samples(static_cast<std::size_t>(Info.samplerate / 10 + Info.frames));
    SNDFILE* In = sf_open((Dir / "p.wav").c_str(), SFM_READ, &Info);
    ASSERT_NE(In, nullptr);
    sf_readf_short(In, Samples.data() + Info.samplerate / 10, Info.frames);
    sf_close(In);
    SNDFILE* Padded = sf_open((Dir / "padded.wav").c_str(), SFM_WRITE, &Info);
    ASSERT_NE(Padded, nullptr);
    sf_writef_short(Padded, Samples.data(), static_cast<sf_count_t>(Samples.size()));
    sf_close(Padded);
    const auto Letters = [](std::string Text) {
        std::string Kept;
        for (const char Ch : Text)
            if (std::isalnum(static_cast<unsigned char>(Ch)))
                Kept += static_cast<char>(std::tolower(static_cast<unsigned char>(Ch)));
        return Kept;
    };
    const auto [Copied, Status] = Shell("timeout 30 " MORSE2ASCII_PROGRAM " " + Quoted(Dir / "padded.wav") + " 2>/dev/null");
    EXPECT_EQ(Status, 0);
    EXPECT_EQ(Letters(Copied), Letters(ReadText(Dir / "p.txt"))) << Copied;
}

} // namespace
} // namespace vossik
