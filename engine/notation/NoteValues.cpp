// Note and rest values of a stretch of a bar: beats from the time signature, then splits at the strongest points.
#include "NoteValues.h"

#include "EngineError.h"

#include <algorithm>

namespace vossik {

namespace {

// Every value a Musical-mode sequence can need, from a breve down to a 32nd note; a dotted 32nd is no
// multiple of the grid.
constexpr TNoteValue KnownValues[] = {
    {5760, "breve", true}, {3840, "breve", false}, {2880, "whole", true}, {1920, "whole", false},
    {1440, "half", true},  {960, "half", false},   {720, "quarter", true}, {480, "quarter", false},
    {360, "eighth", true}, {240, "eighth", false}, {180, "16th", true},    {120, "16th", false},
    {60, "32nd", false},
};

const TNoteValue* FindValue(std::int32_t Ticks)
{
    const auto Found = std::find_if(std::begin(KnownValues), std::end(KnownValues), [Ticks](const TNoteValue& Value) { return Value.Ticks == Ticks; });
    return Found == std::end(KnownValues) ? nullptr : Found;
}

} // namespace

TMetre::TMetre(std::int32_t BeatsPerBar, std::int32_t BeatDenominator)
{
    if (BeatsPerBar < 1 || BeatsPerBar > 16 ||
        (BeatDenominator != 2 && BeatDenominator != 4 && BeatDenominator != 8 && BeatDenominator != 16))
        throw ERangeError("The time signature cannot be written as sheet music.");
    const std::int32_t Unit = 1920 / BeatDenominator;
    FBarTicks = BeatsPerBar * Unit;
    FThreeUnitBeat = 3 * Unit;

    // Eighths and sixteenths are grouped into beats: in threes when they divide so (6/8, 9/8, 12/8), else in
    // twos with a three at the end (5/8 as 2+3, 7/8 as 2+2+3). Three or fewer each make a beat, as do
    // halves and quarters.
    std::vector<std::int32_t> Beats;
    if (BeatDenominator >= 8 && BeatsPerBar > 3) {
        if (BeatsPerBar % 3 == 0)
            Beats.assign(static_cast<std::size_t>(BeatsPerBar / 3), 3 * Unit);
        else if (BeatsPerBar % 2 == 0)
            Beats.assign(static_cast<std::size_t>(BeatsPerBar / 2), 2 * Unit);
        else {
            Beats.assign(static_cast<std::size_t>((BeatsPerBar - 3) / 2), 2 * Unit);
            Beats.push_back(3 * Unit);
        }
    } else {
        Beats.assign(static_cast<std::size_t>(BeatsPerBar), Unit);
    }
    FBeatStarts.push_back(0);
    for (const std::int32_t Beat : Beats)
        FBeatStarts.push_back(FBeatStarts.back() + Beat);

    FLevels.assign(static_cast<std::size_t>(FBarTicks / Grid) + 1, 0);
    MarkGroups(0, Beats.size(), 1);
    const int BeatLevel = *std::max_element(FLevels.begin(), FLevels.end());
    for (std::size_t Beat = 0; Beat < Beats.size(); ++Beat)
        MarkSubdivisions(FBeatStarts[Beat], Beats[Beat], BeatLevel + 1);
}

// An even number of beats falls into halves, again and again (beat 3 of 4/4 is stronger than 2 and 4);
// the beats of an odd number are equal.
void TMetre::MarkGroups(std::size_t First, std::size_t Last, int Level)
{
    const std::size_t Count = Last - First;
    if (Count < 2)
        return;
    if (Count % 2 == 0) {
        const std::size_t Middle = First + Count / 2;
        FLevels[static_cast<std::size_t>(FBeatStarts[Middle] / Grid)] = Level;
        MarkGroups(First, Middle, Level + 1);
        MarkGroups(Middle, Last, Level + 1);
    } else {
        for (std::size_t Beat = First + 1; Beat < Last; ++Beat)
            FLevels[static_cast<std::size_t>(FBeatStarts[Beat] / Grid)] = Level;
    }
}

// A dotted beat falls into three, any other length into two, down to the grid.
void TMetre::MarkSubdivisions(std::int32_t Start, std::int32_t Length, int Level)
{
    if (Length <= Grid)
        return;
    const std::int32_t Parts = (Length / Grid) % 3 == 0 ? 3 : 2;
    const std::int32_t Part = Length / Parts;
    for (std::int32_t Index = 0; Index < Parts; ++Index) {
        if (Index > 0)
            FLevels[static_cast<std::size_t>((Start + Index * Part) / Grid)] = Level;
        MarkSubdivisions(Start + Index * Part, Part, Level + 1);
    }
}

bool TMetre::Fits(std::int32_t Start, std::int32_t End, bool Rest, const TNoteValue& Value) const
{
    const int StartLevel = Strength(Start);
    for (std::int32_t Tick = Start + Grid; Tick < End; Tick += Grid)
        if (Rest ? Strength(Tick) <= StartLevel : Strength(Tick) < StartLevel)
            return false;
    if (!Rest || !Value.Dotted)
        return true;
    // A dotted rest stands only for whole dotted beats.
    const auto Beat = std::find(FBeatStarts.begin(), FBeatStarts.end(), Start);
    return Beat + 1 < FBeatStarts.end() && Beat[1] - Beat[0] == FThreeUnitBeat && Value.Ticks % FThreeUnitBeat == 0;
}

void TMetre::Split(std::int32_t Start, std::int32_t End, bool Rest, std::vector<TNoteValue>& Result) const
{
    const TNoteValue* Value = FindValue(End - Start);
    if (Value != nullptr && Fits(Start, End, Rest, *Value)) {
        Result.push_back(*Value);
        return;
    }
    // The earliest of the strongest points inside; a stretch of one grid step always fits, so this ends.
    std::int32_t Strongest = Start + Grid;
    for (std::int32_t Tick = Strongest; Tick < End; Tick += Grid)
        if (Strength(Tick) < Strength(Strongest))
            Strongest = Tick;
    Split(Start, Strongest, Rest, Result);
    Split(Strongest, End, Rest, Result);
}

std::vector<TNoteValue> TMetre::NoteValues(std::int32_t Start, std::int32_t End) const
{
    return Values(Start, End, false);
}

std::vector<TNoteValue> TMetre::RestValues(std::int32_t Start, std::int32_t End) const
{
    return Values(Start, End, true);
}

std::vector<TNoteValue> TMetre::Values(std::int32_t Start, std::int32_t End, bool Rest) const
{
    if (Start < 0 || Start >= End || End > FBarTicks || Start % Grid != 0 || End % Grid != 0)
        throw ERangeError("A note does not fit the bar.");
    std::vector<TNoteValue> Result;
    Split(Start, End, Rest, Result);
    return Result;
}

} // namespace vossik
