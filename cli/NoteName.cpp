// The --note value: a MIDI key number or a note name such as F5, C#4 or Bb3.
#include "NoteName.h"

#include "OptionValues.h"

#include <algorithm>
#include <limits>

namespace vossik {

namespace {

// Semitones above C of the natural notes A to G.
constexpr int NaturalSemitones[] = {9, 11, 0, 2, 4, 5, 7};

std::optional<TNoteChoice> ParseName(std::string_view Text)
{
    if (Text.empty())
        return std::nullopt;
    const char Letter = static_cast<char>(Text[0] & ~0x20); // upper case
    if (Letter < 'A' || Letter > 'G')
        return std::nullopt;
    int Semitone = NaturalSemitones[Letter - 'A'];
    Text.remove_prefix(1);
    const bool Flat = Text.starts_with('b');
    // The sign keeps the octave of its letter: B#4 is C5 and Cb4 is B3, as musicians write them.
    if (Text.starts_with('#') || Text.starts_with('b')) {
        Semitone += Text[0] == '#' ? 1 : -1;
        Text.remove_prefix(1);
    }
    const std::optional<std::int32_t> Octave = ParseWholeNumber(Text);
    if (!Octave)
        return std::nullopt;
    // Any octave makes a name; one far off the piano gives a key that the range check rejects.
    const std::int64_t Key = (std::int64_t{*Octave} + 1) * 12 + Semitone;
    return TNoteChoice{static_cast<std::int32_t>(std::clamp<std::int64_t>(Key, std::numeric_limits<std::int32_t>::min(),
                                                                          std::numeric_limits<std::int32_t>::max())),
                       Flat};
}

} // namespace

std::optional<TNoteChoice> ParseNote(std::string_view Text)
{
    if (const std::optional<std::int32_t> Key = ParseWholeNumber(Text))
        return TNoteChoice{*Key, false};
    return ParseName(Text);
}

} // namespace vossik
