// The copy trainer: each group played, then a line read from the terminal while stop signals stay heard.
#include "CopyCommand.h"

#include "ConvertCommand.h"
#include "CopyHistory.h"
#include "CopyScore.h"
#include "OutputFiles.h"
#include "PlayCommand.h"
#include "PracticeText.h"
#include "RandomStream.h"
#include "TextDecoding.h"
#include "TextSource.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <ostream>
#include <sstream>

#include <poll.h>
#include <unistd.h>

namespace vossik {

namespace {

// At most this many of the characters missed most are named at the end.
constexpr std::size_t MissedShown = 5;
// The stream of the session's seed that the groups' own seeds are drawn from.
constexpr std::uint64_t GroupSeedStream = 0x67726F757073;

std::vector<std::u16string> Groups(std::u16string_view Text)
{
    std::vector<std::u16string> Found;
    std::u16string Group;
    for (const char16_t Unit : Text) {
        if (Unit > u' ') {
            Group += Unit;
        } else if (!Group.empty()) {
            Found.push_back(std::move(Group));
            Group.clear();
        }
    }
    if (!Group.empty())
        Found.push_back(std::move(Group));
    return Found;
}

// Lines typed on the terminal, read one at a time while stop signals are watched. What was typed
// ahead, while a group played, waits in the terminal or here for its turn.
class TAnswerReader {
public:
    explicit TAnswerReader(const TStopSignals& Signals) : FSignals(Signals) {}

    // The next line without its line break; nothing at the end of input (Ctrl+D) or on a stop signal.
    std::optional<std::string> Next()
    {
        for (;;) {
            if (const std::size_t End = FPending.find('\n'); End != std::string::npos) {
                std::string Line = FPending.substr(0, End);
                FPending.erase(0, End + 1);
                return Line;
            }
            if (FEnded) {
                if (FPending.empty())
                    return std::nullopt;
                return std::exchange(FPending, {});
            }
            pollfd Watched[] = {{STDIN_FILENO, POLLIN, 0}, {FSignals.WakeFd(), POLLIN, 0}};
            if (::poll(Watched, 2, -1) < 0 && errno != EINTR)
                throw Exception(std::string("Cannot read the terminal. ") + std::strerror(errno) + ".");
            if (FSignals.Caught())
                return std::nullopt;
            if (!(Watched[0].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char Buffer[256];
            const ssize_t Read = ::read(STDIN_FILENO, Buffer, sizeof Buffer);
            if (Read < 0 && errno != EINTR && errno != EAGAIN)
                throw Exception(std::string("Cannot read the terminal. ") + std::strerror(errno) + ".");
            if (Read == 0)
                FEnded = true;
            else if (Read > 0)
                FPending.append(Buffer, static_cast<std::size_t>(Read));
        }
    }

private:
    const TStopSignals& FSignals;
    std::string FPending;
    bool FEnded = false;
};

// A terminal in another encoding may send bytes that are not UTF-8: each such answer counts as unreadable.
std::u16string AnswerText(const std::string& Line)
{
    try {
        return DecodeUtf8(Line);
    } catch (const Exception&) {
        return u"?";
    }
}

std::string LocalDate()
{
    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Now, &Local);
    char Text[40];
    std::strftime(Text, sizeof Text, "%Y-%m-%dT%H:%M:%S%z", &Local);
    return Text;
}

TCopySession SessionOf(const TCliOptions& Options, const TCopyTally& Tally)
{
    TCopySession Session;
    Session.Date = LocalDate();
    Session.Material = Options.Material;
    Session.KochLesson = Options.Practice.Koch;
    Session.WPM = Options.WPM;
    Session.AccuracyPercent = Tally.AccuracyPercent();
    Session.Sent = Tally.Sent();
    Session.Errors = Tally.Errors();
    for (const auto& [Unit, Counts] : Tally.PerCharacter())
        Session.PerCharacter[EncodeUtf8(std::u16string(1, Unit))] = Counts;
    return Session;
}

void PrintSummary(const TCliOptions& Options, const TCopyTally& Tally, std::ostream& Out)
{
    Out << "Accuracy " << Tally.AccuracyPercent() << "% (" << Tally.Sent() - std::min(Tally.Sent(), Tally.Errors())
        << " of " << Tally.Sent() << " characters) at " << Options.WPM << " WPM\n";
    const auto Missed = Tally.MissedMost();
    if (!Missed.empty()) {
        Out << "Missed most:";
        for (std::size_t I = 0; I < std::min(Missed.size(), MissedShown); ++I)
            Out << (I == 0 ? " " : ", ") << EncodeUtf8(std::u16string(1, Missed[I].first)) << ' ' << Missed[I].second;
        Out << '\n';
    }
    Out.flush();
}

} // namespace

int RunCopy(TCliOptions& Options, std::ostream& Out, std::ostream& Err)
{
    const std::uint8_t Note = CheckedNote(Options.Note);
    if (Options.InputFile == StandardStreamName || (Options.Practice.WordFile && *Options.Practice.WordFile == "-"))
        throw Exception("--copy reads your answers from standard input, so the text cannot come from there; give the "
                        "text or a file.");
    // The groups are those that the same options and seed write to a .txt file.
    std::istringstream NoInput;
    ApplyPracticeHistory(Options, ReadCopyHistoryReporting(Err));
    const std::uint64_t Seed = Options.Practice.Seed ? *Options.Practice.Seed : NewSeed();
    const std::vector<std::u16string> Sent = Options.Practice.Wanted()
                                                 ? MakePracticeGroups(Options, Seed, CliTiming(Options), NoInput)
                                                 : Groups(ReadText(Options.Text, Options.InputFile, NoInput, EncodeLimit));
    if (Sent.empty())
        throw Exception("Enter text to copy.");
    // Every group is checked before the first plays, so a bad one cannot end the session half way.
    std::vector<TMorseSequence> Sequences;
    for (const std::u16string& Group : Sent)
        Sequences.push_back(BuildCliSequence(Options, Group, Err));

    // Each group is heard on a band of its own (noise, fading, other stations, its pitch), from its own seed:
    // the same seed gives the same session, and no two groups sound alike.
    TRandomStream GroupSeeds(Seed, GroupSeedStream);
    const TStopSignals Signals;
    TAnswerReader Answers(Signals);
    TCopyTally Tally;
    Out << "Copy " << Sent.size() << (Sent.size() == 1 ? " group" : " groups") << " at " << Options.WPM
        << " WPM: type each one you hear and press Enter; Ctrl+D ends.\n";
    for (std::size_t I = 0; I < Sent.size() && !Signals.Caught(); ++I) {
        Out << I + 1 << '/' << Sent.size() << "> " << std::flush;
        PlayOnce(Sequences[I], Note, Options.Live, SeededAudio(Options, Note, GroupSeeds.Next()), Signals);
        if (Signals.Caught())
            break;
        const std::optional<std::string> Answer = Answers.Next();
        if (!Answer)
            break;
        const TGroupScore Score = ScoreGroup(Sent[I], AnswerText(*Answer));
        Tally.Add(Sent[I], Score);
        Out << "   " << EncodeUtf8(Sent[I]) << "  "
            << (Score.Right() ? std::string("OK")
                              : EncodeUtf8(Score.Marked) + "  " + std::to_string(Score.Errors) +
                                    (Score.Errors == 1 ? " error" : " errors"))
            << '\n';
    }
    Out << '\n';
    PrintSummary(Options, Tally, Out);
    if (Tally.Sent() > 0)
        AppendCopySession(CopyHistoryFile(), SessionOf(Options, Tally));
    return Signals.Caught() ? ExitSignalBase + Signals.Caught() : ExitOk;
}

int RunHistory(std::ostream& Out, std::ostream& Err)
{
    PrintCopyHistory(ReadCopyHistoryReporting(Err), Out);
    return ExitOk;
}

} // namespace vossik
