// Tests of practice text: Koch orders and lessons, random groups (sets, sizes, weights, every character of a
// lesson), callsigns by their shape, word lists, seeds, the minutes a text fills, and the other stations' plans.
#include "MorseEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

namespace vossik {
namespace {

// Returns the message instead of letting the exception out, so a test can compare it whole. The
// "no error" text makes a call that was wrongly accepted fail with a readable difference; an
// exception of another type passes through and fails the test.
std::string ErrorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const Exception& Error) {
        return Error.what();
    }
    return "no error";
}

TPracticeMaterial GroupsOf(std::u16string Characters, TGroupSize Size = {})
{
    TPracticeMaterial Material;
    Material.Characters = std::move(Characters);
    Material.GroupSize = Size;
    return Material;
}

// The pair is the number of groups and the minutes; the one left at 0 sets no limit, so here the
// count alone decides the length.
std::vector<std::u16string> Draw(const TPracticeMaterial& Material, std::int32_t Count, std::uint64_t Seed = 1)
{
    return PracticeGroups(Material, Seed, {Count, 0}, {});
}

TEST(KochOrder, NamedOrdersCustomOrdersAndLessons)
{
    // The names of the orders match in any case, and a text that is no name is taken as an order
    // of its own, in capitals.
    EXPECT_EQ(KochOrder(u"lcwo"), u"KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X");
    EXPECT_EQ(KochOrder(u"CWops"), u"TEANOIS14RHDL25UCMW36?FYPG79/BVKJ80=XQZ");
    EXPECT_EQ(KochOrder(u"kmр5"), u"KMР5"); // a Latin K and M, a Russian Р
    EXPECT_EQ(KochLesson(LcwoKochOrder, 2), u"KM");
    // Sent with prosigns, every character of both orders has a code ("=" is BT).
    EXPECT_TRUE(UncodedCharacters(LcwoKochOrder, true).empty());
    EXPECT_TRUE(UncodedCharacters(CwopsKochOrder, true).empty());
    // The order has 41 characters and a lesson is its first so many, so lesson 41 is the whole
    // order.
    EXPECT_EQ(KochLesson(LcwoKochOrder, 41), LcwoKochOrder);

    // Repeats are found without regard to case, but the message quotes the character as it was
    // typed: "KMk" is refused for its "k". A blank inside an order is refused like any character
    // without a code.
    const std::pair<std::u16string, std::string> Refused[] = {
        {u"KMK", "The Koch order has \"K\" more than once."},
        {u"KMk", "The Koch order has \"k\" more than once."},
        {u"KM<", "The Koch order has \"<\", which has no Morse code."},
        {u"K M", "The Koch order has \" \", which has no Morse code."},
        {u"K", "The Koch order must be lcwo, cwops, or at least two characters, each once."},
        {u"", "The Koch order must be lcwo, cwops, or at least two characters, each once."},
    };
    for (const auto& [Order, Message] : Refused)
        EXPECT_EQ(ErrorOf([&] { KochOrder(Order); }), Message);
    for (const std::int32_t Lesson : {1, 42, 0})
        EXPECT_EQ(ErrorOf([&] { KochLesson(LcwoKochOrder, Lesson); }), "The Koch lesson must be between 2 and 41 for this order.");
}

TEST(PracticeGroups, GroupsHoldOnlyTheSetInTheirSizesAndEveryCharacterOfTheLesson)
{
    struct TCase {
        std::u16string Set;
        TGroupSize Size;
    };
    const TCase Cases[] = {
        {KochLesson(LcwoKochOrder, 41), {5, 5}},
        {KochLesson(CwopsKochOrder, 2), {2, 7}},
        {u"АБВГДЕЖЗИЙ", {1, 3}},
        {u"E", {20, 20}},
    };
    for (const TCase& Case : Cases) {
        // The seed is fixed, so these 200 groups are the same on each run and the checks on their
        // sizes below cannot fail by chance.
        const std::vector<std::u16string> Groups = Draw(GroupsOf(Case.Set, Case.Size), 200);
        ASSERT_EQ(Groups.size(), 200u);
        std::set<std::size_t> Sizes;
        std::set<char16_t> Seen;
        for (const std::u16string& Group : Groups) {
            Sizes.insert(Group.size());
            for (const char16_t Character : Group) {
                EXPECT_NE(Case.Set.find(Character), std::u16string::npos);
                Seen.insert(Character);
            }
        }
        // The set is sorted, so its ends are the shortest and the longest group. Equality, not
        // just a bound, shows that both limits are included: sizes from 2 to 7 must yield a 2 and
        // a 7.
        EXPECT_EQ(*Sizes.begin(), std::size_t(Case.Size.Min));
        EXPECT_EQ(*Sizes.rbegin(), std::size_t(Case.Size.Max));
        // Each character seen was found in the set above, so equal counts mean the two hold the
        // same characters. This needs a set without repeats.
        EXPECT_EQ(Seen.size(), Case.Set.size());
    }
    // A lesson just long enough for its characters still holds every one of them, whatever the seed.
    for (std::uint64_t Seed = 0; Seed < 50; ++Seed) {
        // Nine groups leave little room for 41 characters, so plain random draws would soon miss
        // one; fifty seeds in a row pass only if each character is placed on purpose.
        const std::u16string Text = PracticeText(PracticeGroups(GroupsOf(std::u16string(LcwoKochOrder)), Seed, {9, 0}, {}));
        for (const char16_t Character : LcwoKochOrder)
            EXPECT_NE(Text.find(Character), std::u16string::npos) << Seed;
    }
}

TEST(PracticeGroups, SeedReproducesTheGroupsAndMoreGroupsExtendThem)
{
    TPracticeMaterial Callsigns;
    Callsigns.Kind = TPracticeKind::Callsigns;
    TPracticeMaterial Words;
    Words.Kind = TPracticeKind::Words;
    // Words are drawn from the list in the material, so this kind needs one filled in; callsigns
    // are made without any.
    Words.Words = BuiltinWords(TWordLanguage::English);
    for (const TPracticeMaterial& Material : {GroupsOf(u"KMURES", {2, 7}), Callsigns, Words}) {
        const auto First = Draw(Material, 30, 42);
        EXPECT_EQ(Draw(Material, 30, 42), First);
        EXPECT_NE(Draw(Material, 30, 43), First);
        // The count must not influence the draws: the first 30 of 60 groups are the 30 drawn
        // before. The test of minutes below relies on this when it asks for one group more.
        const auto Longer = Draw(Material, 60, 42);
        EXPECT_TRUE(std::equal(First.begin(), First.end(), Longer.begin()));
    }
    // The numbers come from this code alone, not the standard library's: SplitMix64's known first output.
    TRandomStream Random(7);
    // Standard distributions may give different numbers in different libraries, so a fixed value
    // here keeps a seed's text the same everywhere.
    EXPECT_EQ(Random.Next(), 0x63CBE1E459320DD7ull);
}

TEST(PracticeGroups, WeightsDrawCharactersInTheirProportion)
{
    TPracticeMaterial Material = GroupsOf(u"KMR");
    // Weights belong to the characters by position: K has 1, M has 3 and R has 0.
    Material.Weights = {1, 3, 0};
    std::map<char16_t, int> Count;
    for (const std::u16string& Group : Draw(Material, 2000))
        for (const char16_t Character : Group)
            ++Count[Character];
    // R opens the text once, as every character does, and is never drawn after that.
    EXPECT_EQ(Count[u'R'], 1);
    // M should come three times as often as K. The one opening appearance of each hardly shifts
    // the ratio over 2000 groups.
    EXPECT_NEAR(double(Count[u'M']) / Count[u'K'], 3.0, 0.2);

    const std::pair<std::vector<double>, std::string> Refused[] = {
        {{1, 2}, "Each character needs one weight."},
        {{1, -1, 1}, "A character's weight must be a number of 0 or more."},
        {{0, 0, 0}, "At least one character needs a weight above 0."},
    };
    for (const auto& [Weights, Message] : Refused) {
        Material.Weights = Weights;
        EXPECT_EQ(ErrorOf([&] { Draw(Material, 1); }), Message);
    }
    const std::string SizeMessage = "The group size must be between 1 and 20 characters, the smaller first.";
    // Each size breaks one rule alone: a minimum below 1, a maximum above 20, and a minimum above
    // the maximum.
    for (const TGroupSize Size : {TGroupSize{0, 5}, TGroupSize{5, 21}, TGroupSize{6, 5}})
        EXPECT_EQ(ErrorOf([&] { Draw(GroupsOf(u"KM", Size), 1); }), SizeMessage);
    EXPECT_EQ(ErrorOf([&] { Draw(GroupsOf(u""), 1); }), "The character set is empty.");
}

TEST(PracticeGroups, CallsignsAreShapedLikeRealOnes)
{
    // The prefix is one or two letters, a letter and a digit, or a digit and a letter, and never
    // starts with Q, 0 or 1. A digit, one to four letters and perhaps /P or /M follow: 2E0ABC
    // splits into 2E, 0 and ABC.
    const std::regex Shape("([A-PR-Z][A-Z]?|[A-PR-Z][0-9]|[2-9][A-Z])[0-9][A-Z]{1,4}(/[PM])?");
    TPracticeMaterial Material;
    Material.Kind = TPracticeKind::Callsigns;
    std::set<std::string> Calls, Endings;
    for (const std::u16string& Call : Draw(Material, 3000)) {
        const std::string Text = Utf8(Call);
        EXPECT_TRUE(std::regex_match(Text, Shape)) << Text;
        Calls.insert(Text);
        // The shape allows a slash only before a final P or M, so the last two characters are
        // enough to recognise either ending.
        Endings.insert(Text.substr(Text.size() - 2));
    }
    // At most 99 of the 3000 calls may be repeats, which a small stock of ready-made calls could
    // not achieve.
    EXPECT_GT(Calls.size(), 2900u);
    EXPECT_TRUE(Endings.contains("/P") && Endings.contains("/M"));
}

TEST(PracticeWords, ListsAreTrimmedCapitalisedAndChecked)
{
    // Blank lines are skipped, the carriage return of a Windows line end is trimmed with the
    // blanks, and Cyrillic is capitalised too.
    EXPECT_EQ(ParseWordList(u"  cq \n\n\tde\r\nпривет\n  \n", "w.txt"), (std::vector<std::u16string>{u"CQ", u"DE", u"ПРИВЕТ"}));
    EXPECT_EQ(ErrorOf([] { ParseWordList(u"ok\nnaïve\n", "w.txt"); }),
              "Line 2 of the word list \"w.txt\" has \"ï\", which has no Morse code.");
    EXPECT_EQ(ErrorOf([] { ParseWordList(u" \n\n", "w.txt"); }), "The word list \"w.txt\" has no words.");
    for (const TWordLanguage Language : {TWordLanguage::English, TWordLanguage::Russian}) {
        const std::vector<std::u16string> Words = BuiltinWords(Language);
        EXPECT_GE(Words.size(), 300u);
        // A set drops repeats, so equal sizes mean that no word is listed twice.
        EXPECT_EQ(std::set<std::u16string>(Words.begin(), Words.end()).size(), Words.size());
    }
    EXPECT_EQ(BuiltinWords(TWordLanguage::English).front(), u"THE");
    EXPECT_EQ(BuiltinWords(TWordLanguage::Russian).front(), u"И");
}

// The seconds from the first tone's start to the last tone's end of a text sent with Timing and prosigns.
double Seconds(std::u16string_view Text, const TMorseTiming& Timing)
{
    TMorseSettings Settings = DefaultMorseSettings();
    // Without prosigns "=" would not be sent as BT, and the text would last a different time from
    // the one PracticeGroups measured.
    Settings.Prosigns = true;
    const TMorseSequence Sequence = TimedMorseSequence(Text, Settings, Timing);
    const TMorseNote& Last = Sequence.Notes.back();
    // The tempo is microseconds per quarter note and MidiPPQ the ticks in one. Converting to
    // double first avoids both integer overflow in the product and truncation in the division.
    return double(Last.StartTick + Last.DurationTicks) * Sequence.TempoMicroseconds / MidiPPQ / 1e6;
}

TEST(PracticeLength, MinutesHoldAsManyWholeGroupsAsEndInTime)
{
    struct TCase {
        double Minutes;
        TMorseTiming Timing;
    };
    // The limits are 60, 30, 180 and 12 seconds. The last value of a timing is the speed ramp.
    const TCase Cases[] = {{1, {20, {}, {}}}, {0.5, {25, 10, {}}}, {3, {15, {}, 0.5}}, {0.2, {12, {}, {}}}};
    // The whole order, "=" too, which is sent as the prosign BT.
    const TPracticeMaterial Material = GroupsOf(std::u16string(LcwoKochOrder), {2, 7});
    for (const TCase& Case : Cases) {
        // A count of 0 hands the length over to the minutes. The two checks then enclose the
        // answer: this many groups end in time, and one more does not.
        const auto Groups = PracticeGroups(Material, 5, {0, Case.Minutes}, Case.Timing);
        EXPECT_LE(Seconds(PracticeText(Groups), Case.Timing), Case.Minutes * 60) << Case.Minutes;
        // One group more would end too late: the same seed's next group is the one that did not fit.
        const auto More = PracticeGroups(Material, 5, {std::int32_t(Groups.size() + 1), 0}, Case.Timing);
        EXPECT_GT(Seconds(PracticeText(More), Case.Timing), Case.Minutes * 60) << Case.Minutes;
    }
    // The speed ramp sends faster, so the same minutes hold more.
    EXPECT_GT(PracticeGroups(Material, 5, {0, 5}, {20, {}, 1}).size(), PracticeGroups(Material, 5, {0, 5}, {20, {}, {}}).size());
    // One group is the least, even when it outlasts the time.
    EXPECT_EQ(PracticeGroups(GroupsOf(u"0", {20, 20}), 1, {0, 0.1}, {5, {}, {}}).size(), 1u);

    EXPECT_EQ(ErrorOf([&] { PracticeGroups(Material, 1, {0, 601}, {}); }), "The practice time must be between 0.1 and 600 minutes.");
    EXPECT_EQ(ErrorOf([&] { PracticeGroups(Material, 1, {10001, 0}, {}); }), "The number of groups must be between 1 and 10000.");
    TPracticeMaterial LongWords;
    LongWords.Kind = TPracticeKind::Words;
    // Both words have 30 characters, so whichever are drawn, 10000 of them make at least 300000.
    // The count itself is still allowed, which leaves the limit on the text's length as the one
    // that refuses.
    LongWords.Words = {std::u16string(30, u'E'), std::u16string(30, u'T')};
    EXPECT_EQ(ErrorOf([&] { PracticeGroups(LongWords, 1, {10000, 0}, {}); }),
              "The practice text would be longer than 250000 characters; ask for fewer groups or minutes.");
}

TEST(QrmPlan, StationsStayInTheirRangesAndFollowTheSeed)
{
    const auto Stations = PlanQrmStations(5, 9);
    ASSERT_EQ(Stations.size(), 5u);
    for (const TQrmStationPlan& Station : Stations) {
        EXPECT_TRUE(UncodedCharacters(Station.Text).empty());
        EXPECT_GE(Station.WPM, 15);
        EXPECT_LE(Station.WPM, 35);
        // The offset may lie on either side, so its size is checked: at least 100 Hz keeps a
        // station off the pitch it is measured from.
        EXPECT_GE(std::abs(Station.OffsetHz), 100);
        EXPECT_LE(std::abs(Station.OffsetHz), 600);
        EXPECT_LE(std::abs(Station.LevelDb), 6);
    }
    // A second plan with the same count and seed must repeat the first; a station late in the list
    // also depends on the draws made for those before it.
    EXPECT_EQ(PlanQrmStations(5, 9)[3].Text, Stations[3].Text);
    EXPECT_EQ(ErrorOf([] { PlanQrmStations(6, 1); }), "The number of other stations must be between 0 and 5.");
}

} // namespace
} // namespace vossik
