// How a stretch of one bar is written as note or rest values that show the metre's beats, by the usual engraving rules.
#pragma once

#include <cstdint>
#include <vector>

namespace vossik {

// One written value: its length in ticks (480 per quarter note), its MusicXML type name and whether it is dotted.
struct TNoteValue {
    std::int32_t Ticks;
    const char* Type;
    bool Dotted;
};

// The beats of a time signature and the strength of every point of its bar, on a grid of 32nd notes.
class TMetre {
public:
    // BeatsPerBar 1 to 16 over 2, 4, 8 or 16; other signatures throw ERangeError.
    TMetre(std::int32_t BeatsPerBar, std::int32_t BeatDenominator);

    std::int32_t BarTicks() const { return FBarTicks; }

    // The tied values of a note from Start to End, ticks within one bar (0 <= Start < End <= BarTicks,
    // both multiples of 60). One value when the length is one and crosses no stronger beat than the
    // one it starts on; otherwise the stretch is split at its strongest point, again and again.
    std::vector<TNoteValue> NoteValues(std::int32_t Start, std::int32_t End) const;
    // The rests of a silence from Start to End, by stricter rules: a rest crosses no beat as strong as
    // its start, and is dotted only where it fills whole dotted beats.
    std::vector<TNoteValue> RestValues(std::int32_t Start, std::int32_t End) const;

private:
    std::vector<TNoteValue> Values(std::int32_t Start, std::int32_t End, bool Rest) const;
    void MarkGroups(std::size_t First, std::size_t Last, int Level);
    void MarkSubdivisions(std::int32_t Start, std::int32_t Length, int Level);
    int Strength(std::int32_t Tick) const { return FLevels[static_cast<std::size_t>(Tick / Grid)]; }
    bool Fits(std::int32_t Start, std::int32_t End, bool Rest, const TNoteValue& Value) const;
    void Split(std::int32_t Start, std::int32_t End, bool Rest, std::vector<TNoteValue>& Values) const;

    static constexpr std::int32_t Grid = 60; // a 32nd note, the shortest value a Musical-mode sequence has

    std::int32_t FBarTicks = 0;
    std::int32_t FThreeUnitBeat = 0;       // a dotted beat: three eighths in 6/8, three sixteenths in 9/16
    std::vector<std::int32_t> FBeatStarts; // and the bar's end after the last beat
    std::vector<int> FLevels;              // per grid point: 0 at the bar lines, larger for weaker points
};

} // namespace vossik
