// Copy practice scored by the edit distance: its alignment marks each wrong, missing or extra character.
#include "CopyScore.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace vossik {

namespace {

// Letter case does not count: each unit in upper case, as the Morse table keys letters.
std::u16string Normalised(std::u16string_view Text)
{
    const auto Blank = [](char16_t Unit) { return Unit <= u' '; };
    while (!Text.empty() && Blank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && Blank(Text.back()))
        Text.remove_suffix(1);
    std::u16string Upper(Text);
    for (char16_t& Unit : Upper) {
        const UChar32 Mapped = u_toupper(Unit);
        if (Mapped <= 0xFFFF)
            Unit = static_cast<char16_t>(Mapped);
    }
    return Upper;
}

} // namespace

TGroupScore ScoreGroup(std::u16string_view GroupText, std::u16string_view AnswerText)
{
    const std::u16string Group = Normalised(GroupText), Answer = Normalised(AnswerText);
    const std::size_t Rows = Group.size() + 1, Columns = Answer.size() + 1;
    // Distance[I][J]: the edits that turn the group's first I characters into the answer's first J.
    std::vector<std::size_t> Distance(Rows * Columns);
    const auto At = [&](std::size_t I, std::size_t J) -> std::size_t& { return Distance[I * Columns + J]; };
    for (std::size_t I = 0; I < Rows; ++I)
        At(I, 0) = I;
    for (std::size_t J = 0; J < Columns; ++J)
        At(0, J) = J;
    for (std::size_t I = 1; I < Rows; ++I)
        for (std::size_t J = 1; J < Columns; ++J)
            At(I, J) = std::min({At(I - 1, J) + 1, At(I, J - 1) + 1, At(I - 1, J - 1) + (Group[I - 1] != Answer[J - 1])});

    TGroupScore Score;
    Score.Sent = Group.size();
    Score.Errors = At(Group.size(), Answer.size());
    // Walked back from the end, preferring a match or substitution, so each wrong character stands where it was typed.
    std::u16string Marked, Missed;
    for (std::size_t I = Group.size(), J = Answer.size(); I > 0 || J > 0;) {
        if (I > 0 && J > 0 && At(I, J) == At(I - 1, J - 1) + (Group[I - 1] != Answer[J - 1])) {
            if (Group[I - 1] == Answer[J - 1]) {
                Marked.insert(0, 1, Group[I - 1]);
            } else {
                Marked.insert(0, u"[" + std::u16string(1, Answer[J - 1]) + u"]");
                Missed.insert(0, 1, Group[I - 1]);
            }
            --I, --J;
        } else if (I > 0 && At(I, J) == At(I - 1, J) + 1) {
            Marked.insert(0, 1, u'_');
            Missed.insert(0, 1, Group[--I]);
        } else {
            Marked.insert(0, u"[" + std::u16string(1, Answer[--J]) + u"]");
        }
    }
    Score.Marked = std::move(Marked);
    Score.Missed = std::move(Missed);
    return Score;
}

void TCopyTally::Add(std::u16string_view Group, const TGroupScore& Score)
{
    FSent += Score.Sent;
    FErrors += Score.Errors;
    for (const char16_t Unit : Normalised(Group))
        ++FPerCharacter[Unit].first;
    for (const char16_t Unit : Score.Missed)
        ++FPerCharacter[Unit].second;
}

int TCopyTally::AccuracyPercent() const
{
    if (FSent == 0 || FErrors >= FSent)
        return 0;
    return static_cast<int>((FSent - FErrors) * 100 / FSent);
}

std::vector<std::pair<char16_t, std::size_t>> TCopyTally::MissedMost() const
{
    std::vector<std::pair<char16_t, std::size_t>> Missed;
    for (const auto& [Unit, Counts] : FPerCharacter)
        if (Counts.second > 0)
            Missed.emplace_back(Unit, Counts.second);
    std::stable_sort(Missed.begin(), Missed.end(), [](const auto& A, const auto& B) { return A.second > B.second; });
    return Missed;
}

} // namespace vossik
