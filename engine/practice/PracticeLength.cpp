// Cuts the group stream to a count, or to the groups that end within a time at the speed they are sent.
#include "PracticeLength.h"

#include "EngineError.h"
#include "MorseSequence.h"

#include <algorithm>
#include <cmath>

namespace vossik {

namespace {

// Groups are drawn in batches that double until the text outlasts the minutes.
constexpr std::size_t FirstBatch = 64;

void CheckLength(const TPracticeLength& Length)
{
    if ((Length.Groups != 0) == (Length.Minutes != 0))
        throw EArgumentException("Give either a number of groups or a number of minutes.");
    if (Length.Groups != 0 && (Length.Groups < 1 || Length.Groups > MaxPracticeGroups))
        throw EArgumentException("The number of groups must be between 1 and " + std::to_string(MaxPracticeGroups) + ".");
    if (Length.Minutes != 0 && !(Length.Minutes >= MinPracticeMinutes && Length.Minutes <= MaxPracticeMinutes))
        throw EArgumentException("The practice time must be between 0.1 and 600 minutes.");
}

[[noreturn]] void ThrowTooLong()
{
    throw EArgumentException("The practice text would be longer than " + std::to_string(MaxMorseTextLength) +
                             " characters; ask for fewer groups or minutes.");
}

// How many of the groups end within Seconds when their text is sent with Timing, at least one; or
// Groups.size() + 1 when all of them end sooner.
std::size_t GroupsWithin(const std::vector<std::u16string>& Groups, double Seconds, const TMorseTiming& Timing)
{
    const std::u16string Text = PracticeText(Groups);
    // Practice text is sent with prosigns, which give "=" its code.
    TMorseSettings Settings = DefaultMorseSettings();
    Settings.Prosigns = true;
    const TMorseSequence Sequence = TimedMorseSequence(Text, Settings, Timing);
    const auto EndSeconds = [&](std::int64_t Tick) { return double(Tick) * Sequence.TempoMicroseconds / MidiPPQ / 1e6; };
    // The group each note belongs to follows from its position in the text.
    std::vector<std::size_t> GroupEnds;
    std::size_t Position = 0;
    for (const std::u16string& Group : Groups) {
        Position += Group.size();
        GroupEnds.push_back(Position);
        ++Position;
    }
    std::size_t Fitting = 0, Group = 0;
    for (const TMorseNote& Note : Sequence.Notes) {
        while (std::size_t(Note.SourceStart) >= GroupEnds[Group])
            ++Group;
        if (EndSeconds(std::int64_t{Note.StartTick} + Note.DurationTicks) > Seconds)
            return std::max<std::size_t>(Fitting, 1);
        if (&Note == &Sequence.Notes.back() || std::size_t((&Note + 1)->SourceStart) >= GroupEnds[Group])
            Fitting = Group + 1;
    }
    return Groups.size() + 1;
}

} // namespace

std::u16string PracticeText(const std::vector<std::u16string>& Groups)
{
    std::u16string Text;
    for (const std::u16string& Group : Groups) {
        if (!Text.empty())
            Text += u' ';
        Text += Group;
    }
    return Text;
}

std::vector<std::u16string> PracticeGroups(const TPracticeMaterial& Material, std::uint64_t Seed,
                                           const TPracticeLength& Length, const TMorseTiming& Timing)
{
    CheckLength(Length);
    TGroupStream Stream(Material, Seed);
    std::vector<std::u16string> Groups;
    // The text's length with a space after each group; it stays within what the builder takes.
    std::size_t Units = 0;
    bool Full = false;
    const auto Draw = [&](std::size_t Count) {
        while (Groups.size() < Count && !Full) {
            std::u16string Group = Stream.Next();
            Full = Units + Group.size() > std::size_t(MaxMorseTextLength);
            if (!Full) {
                Units += Group.size() + 1;
                Groups.push_back(std::move(Group));
            }
        }
    };
    if (Length.Groups != 0) {
        Draw(std::size_t(Length.Groups));
        if (Full)
            ThrowTooLong();
        return Groups;
    }
    for (std::size_t Batch = FirstBatch;; Batch *= 2) {
        Draw(Batch);
        const std::size_t Fitting = GroupsWithin(Groups, Length.Minutes * 60, Timing);
        if (Fitting <= Groups.size()) {
            Groups.resize(Fitting);
            return Groups;
        }
        if (Full)
            ThrowTooLong();
    }
}

} // namespace vossik
