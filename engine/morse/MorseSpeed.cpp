// Morse-mode speed: the tempo for a chosen speed, and Farnsworth spacing of the gaps between characters.
#include "CheckedMath.h"
#include "MorseSpeed.h"

#include <algorithm>
#include <string>

namespace vossik {

namespace {

// The builder's Morse-mode dot; every speed is a tempo, so the ticks stay the same.
constexpr std::int32_t DotTicks = 64;

void CheckMorseWPM(std::int32_t WPM)
{
    if (WPM < MinMorseWPM || WPM > MaxMorseWPM)
        throw EArgumentException("The Morse speed must be between " + std::to_string(MinMorseWPM) + " and " +
                                 std::to_string(MaxMorseWPM) + " words per minute.");
}

// The gap units in a silence between two characters: each of its dots is one.
std::int64_t GapUnits(std::int64_t Ticks)
{
    if (Ticks < 0 || Ticks % DotTicks != 0)
        throw EArgumentException("Farnsworth spacing needs a sequence in Morse mode.");
    return Ticks / DotTicks;
}

// A note starts a new character when more than the one dot inside a character lies before it; the letters
// of a prosign, a dot apart, make one character.
bool StartsCharacter(const TMorseNote& Note, std::int64_t PreviousEnd)
{
    return Note.StartTick - PreviousEnd > DotTicks;
}

// The loop of a Morse-mode sequence, as the builder makes it: one pass, but at least WordGapTicks after the
// last tone.
std::int32_t LoopTicks(const TMorseSequence& Sequence, std::int64_t WordGapTicks)
{
    std::int64_t Loop = Sequence.TotalTicks;
    if (!Sequence.Notes.empty()) {
        const TMorseNote& First = Sequence.Notes.front();
        const TMorseNote& Last = Sequence.Notes.back();
        Loop = std::max(Loop, std::int64_t{Last.StartTick} + Last.DurationTicks + WordGapTicks - First.StartTick);
    }
    return CheckedCast<std::int32_t>(Loop);
}

} // namespace

std::uint32_t MorseTempoForWPM(std::int32_t WPM)
{
    CheckMorseWPM(WPM);
    // A dot of 64 ticks is 2/15 of a quarter note and lasts 1,200,000/WPM µs, so a quarter note lasts
    // 9,000,000/WPM µs, rounded to the nearest microsecond.
    const std::int64_t Twice = 2 * std::int64_t{9000000};
    return static_cast<std::uint32_t>((Twice + WPM) / (2 * std::int64_t{WPM}));
}

// Standard Farnsworth timing. A standard word ("PARIS " at 50 dots) has 31 dots of tones and of gaps inside
// characters, and 19 gap units: four character gaps of 3 and one word gap of 7. At the character speed c a
// dot lasts 1.2/c s; for the word to last 60/s s at the overall speed s, its 19 gap units together take
//     t_a = 60/s - 31 * 1.2/c = (60c - 37.2s) / (s c) seconds,
// so each unit lasts t_a/19 (a character gap 3 t_a/19, a word gap 7 t_a/19). In dots at c that is
// (50c - 31s) / (19s), one more than before by 50(c - s) / (19s) dots: 3200(c - s) / (19s) ticks per unit.
// In the builder's layout each silent dot between the tones of two characters is one gap unit: 3 for a
// character gap, 7 for each separator (space, line break or other) including leading and trailing ones;
// the dot between the tones of one character is none. A note thus moves by the added time of all units
// before it, rounded once to the nearest tick from the exact sum, so no rounding error accumulates.
TMorseSequence FarnsworthSpacing(const TMorseSequence& Sequence, std::int32_t CharacterWPM, std::int32_t OverallWPM)
{
    CheckMorseWPM(CharacterWPM);
    if (OverallWPM < MinMorseWPM || OverallWPM > CharacterWPM)
        throw EArgumentException("The Farnsworth speed must be between " + std::to_string(MinMorseWPM) + " and " +
                                 std::to_string(CharacterWPM) + " words per minute.");
    const std::int64_t Numerator = 3200 * std::int64_t{CharacterWPM - OverallWPM}, Denominator = 19 * std::int64_t{OverallWPM};
    const auto AddedTicks = [&](std::int64_t Units) { return (2 * Units * Numerator + Denominator) / (2 * Denominator); };

    TMorseSequence Result = Sequence;
    std::int64_t Units = 0, PreviousEnd = 0;
    for (std::size_t I = 0; I < Sequence.Notes.size(); ++I) {
        const TMorseNote& Note = Sequence.Notes[I];
        if (I == 0 || StartsCharacter(Note, PreviousEnd))
            Units += GapUnits(Note.StartTick - PreviousEnd);
        Result.Notes[I].StartTick = CheckedCast<std::int32_t>(Note.StartTick + AddedTicks(Units));
        PreviousEnd = std::int64_t{Note.StartTick} + Note.DurationTicks;
    }
    Units += GapUnits(Sequence.TotalTicks - PreviousEnd);
    Result.TotalTicks = CheckedCast<std::int32_t>(Sequence.TotalTicks + AddedTicks(Units));

    Result.WordGapTicks = CheckedCast<std::int32_t>(7 * DotTicks + AddedTicks(7));
    Result.LoopTicks = LoopTicks(Result, Result.WordGapTicks);
    return Result;
}

// The ramp keeps the sequence's tempo and shortens its ticks instead: from a character that starts once
// k steps of audio have passed, every length is StartWPM / (StartWPM + k) of what it was. Positions map
// through that piecewise scaling and are rounded once each, exactly in integers, so the speed holds on
// average however long the text; a tone may be a tick longer or shorter than its neighbours.
TMorseSequence SpeedRamp(const TMorseSequence& Sequence, std::int32_t StartWPM, double MinutesPerStep)
{
    CheckMorseWPM(StartWPM);
    if (!(MinutesPerStep >= MinRampMinutes && MinutesPerStep <= MaxRampMinutes))
        throw EArgumentException("The speed ramp must add 1 WPM every 0.1 to 600 minutes.");
    const double StepMicroseconds = MinutesPerStep * 60e6;
    // The current piece: ticks from Origin on map to NewOrigin plus their distance times StartWPM / WPM.
    std::int64_t Origin = 0, NewOrigin = 0, WPM = StartWPM;
    const auto Map = [&](std::int64_t Tick) {
        return NewOrigin + (2 * (Tick - Origin) * StartWPM + WPM) / (2 * WPM);
    };

    TMorseSequence Result = Sequence;
    std::int64_t PreviousEnd = 0;
    for (std::size_t I = 0; I < Sequence.Notes.size(); ++I) {
        const TMorseNote& Note = Sequence.Notes[I];
        if (I == 0 || StartsCharacter(Note, PreviousEnd)) {
            const std::int64_t Start = Map(Note.StartTick);
            const double Microseconds = double(Start) * Sequence.TempoMicroseconds / MidiPPQ;
            const std::int64_t Due = std::min<std::int64_t>(StartWPM + std::int64_t(Microseconds / StepMicroseconds), MaxMorseWPM);
            if (Due != WPM) {
                Origin = Note.StartTick;
                NewOrigin = Start;
                WPM = Due;
            }
        }
        const std::int64_t Start = Map(Note.StartTick);
        Result.Notes[I].StartTick = CheckedCast<std::int32_t>(Start);
        Result.Notes[I].DurationTicks = CheckedCast<std::int32_t>(Map(std::int64_t{Note.StartTick} + Note.DurationTicks) - Start);
        PreviousEnd = std::int64_t{Note.StartTick} + Note.DurationTicks;
    }
    Result.TotalTicks = CheckedCast<std::int32_t>(Map(Sequence.TotalTicks));
    // The gap at the end is at the speed the ramp reached.
    Result.WordGapTicks = CheckedCast<std::int32_t>(Map(Sequence.TotalTicks + 7 * DotTicks) - Map(Sequence.TotalTicks));
    Result.LoopTicks = LoopTicks(Result, Result.WordGapTicks);
    return Result;
}

TMorseSequence TimedMorseSequence(std::u16string_view Text, const TMorseSettings& Settings, const TMorseTiming& Timing)
{
    TMorseSequence Sequence = BuildMorseSequence(Text, Settings);
    Sequence.TempoMicroseconds = MorseTempoForWPM(Timing.WPM);
    if (Timing.FarnsworthWPM)
        Sequence = FarnsworthSpacing(Sequence, Timing.WPM, *Timing.FarnsworthWPM);
    if (Timing.RampMinutes)
        Sequence = SpeedRamp(Sequence, Timing.WPM, *Timing.RampMinutes);
    return Sequence;
}

} // namespace vossik
