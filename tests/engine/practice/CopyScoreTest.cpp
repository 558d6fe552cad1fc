// Copy practice scoring: the edit distance between group and answer, its marks, and a session's accuracy.
#include "CopyScore.h"

#include <gtest/gtest.h>

namespace vossik {
namespace {

// The marks read like this: a wrong or extra character stands in square brackets, one left out is
// an underscore. Missed holds only characters of the group, so an extra costs an error and adds
// nothing there, while E answered with TTT is one wrong and two extra: three errors, one miss.
TEST(CopyScore, GroupsAgainstAnswers)
{
    struct TCase {
        const char* Name;
        std::u16string Group, Answer;
        std::size_t Errors;
        std::u16string Marked, Missed;
    };
    const TCase Cases[] = {
        {"Right", u"KMRSU", u"KMRSU", 0, u"KMRSU", u""},
        {"CaseAndBlanksIgnored", u"kmrsu", u"  KmRsU \t", 0, u"KMRSU", u""},
        {"CyrillicCaseIgnored", u"ЖЁ", u"жё", 0, u"ЖЁ", u""},
        {"OneWrong", u"KMRSU", u"KMASU", 1, u"KM[A]SU", u"R"},
        {"OneShort", u"KMRSU", u"KMSU", 1, u"KM_SU", u"R"},
        {"OneExtra", u"KMRSU", u"KMRRSU", 1, u"KM[R]RSU", u""},
        {"NothingTyped", u"ABC", u"", 3, u"___", u"ABC"},
        {"MoreErrorsThanCharacters", u"E", u"TTT", 3, u"[T][T][T]", u"E"},
    };
    for (const TCase& Case : Cases) {
        const TGroupScore Score = ScoreGroup(Case.Group, Case.Answer);
        // Sent counts the group, not the answer: OneExtra has six characters typed and still five
        // sent.
        EXPECT_EQ(Score.Sent, Case.Group.size()) << Case.Name;
        EXPECT_EQ(Score.Errors, Case.Errors) << Case.Name;
        EXPECT_EQ(Score.Right(), Case.Errors == 0) << Case.Name;
        EXPECT_TRUE(Score.Marked == Case.Marked) << Case.Name;
        EXPECT_TRUE(Score.Missed == Case.Missed) << Case.Name;
    }
}

// Accuracy is characters sent minus errors over characters sent, whole percent, never below zero; the
// characters missed most come first.
TEST(CopyScore, SessionTally)
{
    TCopyTally Tally;
    // With nothing sent there is nothing to divide by, and the result is 0.
    EXPECT_EQ(Tally.AccuracyPercent(), 0);
    // Sent is 5 + 5 + 3 = 13 and errors are 0 + 1 + 2 = 3. R is sent 1 + 1 + 2 = 4 times and
    // missed 1 + 2 = 3 times.
    for (const auto& [Group, Answer] : {std::pair<std::u16string, std::u16string>{u"KMRSU", u"KMRSU"},
                                        {u"KMRSU", u"KMASU"}, {u"RRQ", u"AAQ"}}) {
        Tally.Add(Group, ScoreGroup(Group, Answer));
    }
    EXPECT_EQ(Tally.Sent(), 13u);
    EXPECT_EQ(Tally.Errors(), 3u);
    // 10 / 13 is 76.9 percent, so the fraction is dropped, not rounded.
    EXPECT_EQ(Tally.AccuracyPercent(), 76); // 10 of 13
    const auto Missed = Tally.MissedMost();
    ASSERT_EQ(Missed.size(), 1u);
    EXPECT_EQ(Missed[0], std::make_pair(u'R', std::size_t{3}));
    EXPECT_EQ(Tally.PerCharacter().at(u'R'), std::make_pair(std::size_t{4}, std::size_t{3}));

    TCopyTally Wild;
    // Four errors on one character sent would give -300 percent without the floor.
    Wild.Add(u"E", ScoreGroup(u"E", u"TTTT"));
    EXPECT_EQ(Wild.AccuracyPercent(), 0);
}

} // namespace
} // namespace vossik
