// The copy practice history as JSON lines: read, set aside when damaged, appended all or nothing, summarised.
#include "CopyHistory.h"

#include "MorseEngine.h"
#include "SafeFileWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>

#include <sys/stat.h>

namespace vossik {

namespace fs = std::filesystem;

namespace {

// The level at which a Koch lesson is passed and the next character added.
constexpr int PassPercent = 90;

// XDG base directories must be absolute; a relative or empty value is ignored, so the history never
// lands relative to whatever folder the program happens to run in.
fs::path AbsoluteFromEnvironment(const char* Name)
{
    const char* Value = std::getenv(Name);
    if (!Value || *Value != '/')
        return {};
    return Value;
}

// Binary mode matters because AppendCopySession writes these bytes back in front of the new
// record. A file that cannot be opened and a read that breaks off both throw, so neither passes
// for a short history; an empty file gives an empty string.
std::string ReadWhole(const fs::path& File)
{
    std::ifstream In(File, std::ios::binary);
    if (!In)
        throw Exception("Cannot read file \"" + File.string() + "\". " + std::strerror(errno) + ".");
    std::ostringstream Bytes;
    Bytes << In.rdbuf();
    if (In.bad())
        throw Exception("Cannot read file \"" + File.string() + "\".");
    return Bytes.str();
}

// The reverse of RecordOf, so the keys here and there must change together. at() throws on a
// missing key and get() on a wrong type, both as nlohmann::json::exception, which ReadCopyHistory
// takes as a damaged line.
TCopySession SessionOf(const nlohmann::json& Record)
{
    TCopySession Session;
    Session.Date = Record.at("date").get<std::string>();
    Session.Material = Record.at("material").get<std::string>();
    // The key must be present even for a session without a lesson, which stores null and leaves
    // KochLesson unset.
    if (!Record.at("koch").is_null())
        Session.KochLesson = Record.at("koch").get<int>();
    Session.WPM = Record.at("wpm").get<int>();
    Session.AccuracyPercent = Record.at("accuracy").get<int>();
    Session.Sent = Record.at("sent").get<std::size_t>();
    Session.Errors = Record.at("errors").get<std::size_t>();
    for (const auto& [Character, Counts] : Record.at("characters").items())
        Session.PerCharacter[Character] = {Counts.at(0).get<std::size_t>(), Counts.at(1).get<std::size_t>()};
    return Session;
}

// dump() without an indent escapes line breaks inside strings, so a record stays on one line, as
// the line-by-line reading requires.
std::string RecordOf(const TCopySession& Session)
{
    // Starting from object() writes a session without characters as {} and not as null.
    nlohmann::ordered_json Characters = nlohmann::ordered_json::object();
    for (const auto& [Character, Counts] : Session.PerCharacter)
        Characters[Character] = {Counts.first, Counts.second};
    const nlohmann::ordered_json Record = {
        {"date", Session.Date},
        {"material", Session.Material},
        {"koch", Session.KochLesson ? nlohmann::ordered_json(*Session.KochLesson) : nlohmann::ordered_json()},
        {"wpm", Session.WPM},
        {"accuracy", Session.AccuracyPercent},
        {"sent", Session.Sent},
        {"errors", Session.Errors},
        {"characters", std::move(Characters)},
    };
    return Record.dump() + '\n';
}

// The damaged file keeps its content under a name beside it that says when it was set aside.
fs::path SetAside(const fs::path& File)
{
    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Now, &Local);
    char Stamp[32];
    std::strftime(Stamp, sizeof Stamp, "%Y%m%dT%H%M%S", &Local);
    fs::path Aside = File;
    Aside += std::string(".damaged-") + Stamp;
    // The stamp counts whole seconds, so a second file set aside within the same second gets "-2",
    // the next "-3", and no earlier copy is replaced.
    for (int Count = 2; fs::exists(Aside); ++Count) {
        Aside = File;
        Aside += std::string(".damaged-") + Stamp + "-" + std::to_string(Count);
    }
    std::error_code Error;
    fs::rename(File, Aside, Error);
    if (Error)
        throw Exception("Cannot set aside the damaged file \"" + File.string() + "\". " + Error.message() + ".");
    return Aside;
}

} // namespace

// With XDG_STATE_HOME=/s the file is /s/vossik/copy-history.jsonl; without it and with HOME=/h it
// is /h/.local/state/vossik/copy-history.jsonl.
fs::path CopyHistoryFile()
{
    fs::path State = AbsoluteFromEnvironment("XDG_STATE_HOME");
    if (State.empty()) {
        const fs::path Home = AbsoluteFromEnvironment("HOME");
        if (Home.empty())
            throw Exception("Neither XDG_STATE_HOME nor HOME is set, so there is no place for the practice history.");
        State = Home / ".local" / "state";
    }
    return State / "vossik" / "copy-history.jsonl";
}

TCopyHistory ReadCopyHistory(const fs::path& File)
{
    TCopyHistory History;
    std::error_code Missing;
    if (!fs::exists(File, Missing))
        return History;
    std::istringstream Lines(ReadWhole(File));
    std::size_t LineNumber = 0;
    for (std::string Line; std::getline(Lines, Line);) {
        // Blank lines are counted before they are skipped, so the number in the warning matches
        // the line in the file.
        ++LineNumber;
        if (Line.empty())
            continue;
        try {
            History.Sessions.push_back(SessionOf(nlohmann::json::parse(Line)));
        } catch (const nlohmann::json::exception&) {
            const fs::path Aside = SetAside(File);
            // The sessions read before the bad line go too: their file has just been renamed, and
            // the result must agree with the new, empty history.
            History.Sessions.clear();
            History.Warning = "The practice history \"" + File.string() + "\" is damaged (line " +
                              std::to_string(LineNumber) + "); it was kept as \"" + Aside.string() +
                              "\" and a new history begins.";
            return History;
        }
    }
    return History;
}

TCopyHistory ReadCopyHistoryReporting(std::ostream& Err)
{
    TCopyHistory History = ReadCopyHistory(CopyHistoryFile());
    if (!History.Warning.empty())
        Err << History.Warning << '\n';
    return History;
}

// The whole file is rewritten: the old content, a line break if needed, then the new record.
void AppendCopySession(const fs::path& File, const TCopySession& Session)
{
    std::error_code Error;
    fs::create_directories(File.parent_path(), Error);
    if (Error)
        throw Exception("Cannot create the folder \"" + File.parent_path().string() + "\". " + Error.message() + ".");
    ::chmod(File.parent_path().c_str(), 0700);
    std::error_code Missing;
    const std::string Old = fs::exists(File, Missing) ? ReadWhole(File) : std::string();
    // Without this break a record added after an unfinished last line would join it, and the next
    // reading would find that line damaged.
    const bool EndsLine = Old.empty() || Old.back() == '\n';
    SaveFileContents(File, {Old, EndsLine ? "" : "\n", RecordOf(Session)});
}

// Sessions are appended, so the search from the back finds the latest one with a lesson. Lesson 5
// at 90% gives 6, at 89% it gives 5 again, and Last caps the result. A history without any lesson
// starts at 2.
int NextKochLesson(const TCopyHistory& History, int Last)
{
    for (auto Session = History.Sessions.rbegin(); Session != History.Sessions.rend(); ++Session)
        if (Session->KochLesson)
            return std::min(Last, *Session->KochLesson + (Session->AccuracyPercent >= PassPercent ? 1 : 0));
    return 2;
}

// Counts are summed before dividing, so long sessions weigh more: 1 missed of 2 and 1 of 18 give
// 2/20 = 0.1, not the mean of the two rates.
std::map<std::string, double> MissRates(const TCopyHistory& History)
{
    std::map<std::string, std::pair<std::size_t, std::size_t>> Totals;
    for (const TCopySession& Session : History.Sessions)
        for (const auto& [Character, Counts] : Session.PerCharacter) {
            Totals[Character].first += Counts.first;
            Totals[Character].second += Counts.second;
        }
    std::map<std::string, double> Rates;
    // A character with a zero count gets no entry, which avoids dividing by zero.
    for (const auto& [Character, Counts] : Totals)
        if (Counts.first > 0)
            Rates[Character] = double(Counts.second) / double(Counts.first);
    return Rates;
}

void PrintCopyHistory(const TCopyHistory& History, std::ostream& Out)
{
    // std::left stays set for the rows below, but setw holds for one value only and is repeated.
    // An empty history prints just this heading.
    Out << std::left << std::setw(26) << "Date" << std::setw(8) << "Lesson" << std::setw(6) << "WPM" << "Accuracy\n";
    for (const TCopySession& Session : History.Sessions)
        Out << std::setw(26) << Session.Date << std::setw(8)
            << (Session.KochLesson ? std::to_string(*Session.KochLesson) : std::string("-")) << std::setw(6)
            << Session.WPM << Session.AccuracyPercent << "%\n";
    Out.flush();
}

} // namespace vossik
