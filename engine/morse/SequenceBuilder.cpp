// Turns text and timing settings into timed Morse tones with a parallel display text.
#include "CheckedMath.h"
#include "MorseSequence.h"
#include "Prosigns.h"

#include <cstdint>

namespace vossik {

namespace {

constexpr std::int32_t WholeNoteTicks = 4 * MidiPPQ;
constexpr std::int32_t MorseDotTicks = 64;
constexpr std::uint32_t MorseTempoMicroseconds = 60000000 / MidiBPM;
constexpr char16_t CR = u'\r', LF = u'\n';

// The promise of MaxMorseTextLength: half the longest bar per unit, with a bar and more to spare for
// the rounding of the last word and of the loop.
constexpr std::int32_t LongestBarTicks = 16 * WholeNoteTicks / 2;
static_assert(std::int64_t{MaxMorseTextLength} * (LongestBarTicks / 2) + 2 * LongestBarTicks <= INT32_MAX);

// Musical settings are checked in a fixed order so the user always sees the first problem.
void CheckMusicalSettings(const TMorseSettings& Settings)
{
    if (Settings.BPM < 20 || Settings.BPM > 300)
        throw EArgumentException("BPM must be between 20 and 300.");
    if (Settings.BeatsPerBar < 1 || Settings.BeatsPerBar > 16)
        throw EArgumentException("The time signature numerator must be between 1 and 16.");
    const std::int32_t Beat = Settings.BeatDenominator;
    if (Beat != 2 && Beat != 4 && Beat != 8 && Beat != 16)
        throw EArgumentException("The time signature denominator must be 2, 4, 8 or 16.");
    const std::int32_t Dot = Settings.DotDenominator;
    if (Dot != 8 && Dot != 16 && Dot != 32)
        throw EArgumentException("Dot length must be 1/8, 1/16 or 1/32.");
}

std::int32_t RoundUpToBar(std::int32_t Ticks, std::int32_t BarTicks)
{
    return CheckedMul(CheckedAdd(Ticks, BarTicks - 1) / BarTicks, BarTicks);
}

} // namespace

TMorseSettings DefaultMorseSettings()
{
    return {TMorseMode::mmMorse, 120, 4, 4, 32, true, false};
}

TMorseSequence BuildMorseSequence(std::u16string_view Text)
{
    return BuildMorseSequence(Text, DefaultMorseSettings());
}

TMorseSequence BuildMorseSequence(std::u16string_view Text, const TMorseSettings& Settings)
{
    TMorseSequence Result;
    const bool Musical = Settings.Mode == TMorseMode::mmMusical;
    std::int32_t DotTicks;
    if (Musical) {
        CheckMusicalSettings(Settings);
        Result.TempoMicroseconds = 60000000 / static_cast<std::uint32_t>(Settings.BPM);
        Result.BeatsPerBar = static_cast<std::uint8_t>(Settings.BeatsPerBar);
        Result.BeatDenominator = static_cast<std::uint8_t>(Settings.BeatDenominator);
        DotTicks = WholeNoteTicks / Settings.DotDenominator;
    } else {
        Result.TempoMicroseconds = MorseTempoMicroseconds;
        Result.BeatsPerBar = 4;
        Result.BeatDenominator = 4;
        DotTicks = MorseDotTicks;
    }
    const std::int32_t BarTicks = Result.BeatsPerBar * WholeNoteTicks / Result.BeatDenominator;
    const bool AlignToBars = Musical && Settings.AlignWordsToBars;

    const auto Map = BuildMorseMap(Settings.Prosigns);
    std::vector<TMorseNote>& Notes = Result.Notes;
    std::u16string& Display = Result.DisplayText;
    // Text averages about three tones and four display units per input unit; reserving that much up
    // front spares long texts a chain of ever larger reallocations, which dominated the build's cost.
    Notes.reserve(Text.size() * 3);
    Display.reserve(Text.size() * 4);
    std::int32_t Position = 0;
    bool AfterChar = false, PendingWord = false, DisplayNeedsSpace = false;

    // The tones of one character: each followed by the gap inside a character.
    const auto SendCode = [&](const std::string& Code, std::size_t Source) {
        for (const char Symbol : Code) {
            TMorseNote Note;
            Note.DisplayStart = CheckedCast<std::int32_t>(Display.size());
            Note.SourceStart = CheckedCast<std::int32_t>(Source);
            Display += static_cast<char16_t>(Symbol);
            Note.StartTick = Position;
            Note.DurationTicks = Symbol == '.' ? DotTicks : CheckedMul(3, DotTicks);
            Notes.push_back(Note);
            Position = CheckedAdd(Position, CheckedAdd(Note.DurationTicks, DotTicks));
        }
    };

    for (std::size_t P = 0; P < Text.size(); ++P) {
        char16_t Ch = UpperCaseUnit(Text[P]);
        // A CR LF pair is one line break: its LF is skipped.
        if (Ch == LF && P > 0 && Text[P - 1] == CR)
            continue;
        if (Ch == CR)
            Ch = LF;

        const std::size_t SignEnd = Settings.Prosigns ? ProsignEnd(Text, P, Map) : 0;
        const auto Found = SignEnd != 0 ? Map.end() : Map.find(Ch);
        if (SignEnd != 0 || Found != Map.end()) {
            if (DisplayNeedsSpace)
                Display += u' ';
            if (Musical && PendingWord) {
                Position = CheckedAdd(Position, CheckedMul(4, DotTicks));
                if (AlignToBars)
                    Position = RoundUpToBar(Position, BarTicks);
                PendingWord = false;
            }
            if (SignEnd != 0) {
                // A prosign's letters follow one another as the elements of one character do.
                for (std::size_t Letter = P + 1; Letter < SignEnd; ++Letter)
                    SendCode(Map.at(UpperCaseUnit(Text[Letter])), Letter);
                P = SignEnd;
            } else {
                SendCode(Found->second, P);
            }
            Position = CheckedAdd(Position, CheckedMul(2, DotTicks));
            AfterChar = true;
            DisplayNeedsSpace = true;
        } else {
            if (Ch == LF)
                Display += u"\r\n";
            else if (DisplayNeedsSpace)
                Display += u" / ";
            DisplayNeedsSpace = false;
            if (Musical)
                PendingWord = !Notes.empty();
            else
                Position = CheckedAdd(Position, CheckedMul(AfterChar ? 4 : 7, DotTicks));
            AfterChar = false;
        }
    }

    Result.TotalTicks = Position;
    Result.LoopTicks = Position;
    Result.WordGapTicks = CheckedMul(7, DotTicks);
    if (!Notes.empty()) {
        const TMorseNote& Last = Notes.back();
        const std::int32_t LastEnd = CheckedAdd(Last.StartTick, Last.DurationTicks);
        const std::int32_t Span =
            CheckedSub(CheckedAdd(LastEnd, Result.WordGapTicks), Notes.front().StartTick);
        if (Span > Result.LoopTicks)
            Result.LoopTicks = Span;
        if (AlignToBars)
            Result.LoopTicks = RoundUpToBar(Result.LoopTicks, BarTicks);
    }
    return Result;
}

} // namespace vossik
