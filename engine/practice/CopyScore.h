// Scoring copy practice: each group heard against the answer typed, and the tally of a session.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vossik {

// One group sent and its answer, compared without letter case and surrounding blanks.
struct TGroupScore {
    std::size_t Sent = 0;   // characters of the group
    std::size_t Errors = 0; // the edit (Levenshtein) distance from the group to the answer
    // The answer as the learner should see it corrected: each character of the group, with a wrong
    // one as "[typed]", a missing one as "_", and a character typed in excess as "[typed]" too.
    std::u16string Marked;
    // The characters of the group that were copied wrong or not at all.
    std::u16string Missed;

    bool Right() const { return Errors == 0; }
};

TGroupScore ScoreGroup(std::u16string_view Group, std::u16string_view Answer);

// The score of a session so far.
class TCopyTally {
public:
    void Add(std::u16string_view Group, const TGroupScore& Score);

    std::size_t Sent() const { return FSent; }
    std::size_t Errors() const { return FErrors; }
    // Characters sent minus errors over characters sent, in whole percent (rounded down), never below 0.
    int AccuracyPercent() const;
    // How often each character was sent and how often it was missed.
    const std::map<char16_t, std::pair<std::size_t, std::size_t>>& PerCharacter() const { return FPerCharacter; }
    // The characters missed at least once, most missed first (ties in the order of the character codes).
    std::vector<std::pair<char16_t, std::size_t>> MissedMost() const;

private:
    std::size_t FSent = 0, FErrors = 0;
    std::map<char16_t, std::pair<std::size_t, std::size_t>> FPerCharacter;
};

} // namespace vossik
