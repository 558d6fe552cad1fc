// The history of copy practice: one record a session in a file under the XDG state folder, read back for progress.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vossik {

struct TCopySession {
    std::string Date;                  // local time, ISO 8601 with its offset
    std::string Material;              // the options that made the groups, as given
    std::optional<int> KochLesson;     // the lesson, when the groups were one
    int WPM = 0;
    int AccuracyPercent = 0;
    std::size_t Sent = 0, Errors = 0;
    // For each character (UTF-8): how often it was sent and how often missed.
    std::map<std::string, std::pair<std::size_t, std::size_t>> PerCharacter;
};

// The sessions, oldest first, and a note for the user when the file was damaged and set aside.
struct TCopyHistory {
    std::vector<TCopySession> Sessions;
    std::string Warning;
};

// $XDG_STATE_HOME/vossik/copy-history.jsonl, or ~/.local/state/vossik/copy-history.jsonl when
// XDG_STATE_HOME is unset, empty or not absolute. Throws Exception when neither it nor HOME is set.
std::filesystem::path CopyHistoryFile();

// Reads the history; none is an empty history. A file that cannot be read back is never overwritten:
// it is renamed with a ".damaged-<time>" suffix, and Warning says so with both names. Throws Exception
// when the file exists but cannot be read or set aside.
TCopyHistory ReadCopyHistory(const std::filesystem::path& File);

// ReadCopyHistory of CopyHistoryFile, its warning (if any) written on Err as one line.
TCopyHistory ReadCopyHistoryReporting(std::ostream& Err);

// Appends the session as one line, all or nothing: the whole file is replaced only once complete.
// Creates the folder (private to the user) when it is missing. Throws Exception with a finished message.
void AppendCopySession(const std::filesystem::path& File, const TCopySession& Session);

// The Koch lesson to practise next: the last session's lesson, one more when that session reached
// 90 % or more, and lesson 2 with no Koch session in the history. Never beyond Last.
int NextKochLesson(const TCopyHistory& History, int Last);

// How often each character (UTF-8) was missed over all sessions, as a share of how often it was sent.
std::map<std::string, double> MissRates(const TCopyHistory& History);

// The sessions as a table: date, lesson, speed and accuracy, newest last.
void PrintCopyHistory(const TCopyHistory& History, std::ostream& Out);

} // namespace vossik
