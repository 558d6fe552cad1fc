// The --note value: a MIDI key number or a note name such as F5, C#4 or Bb3.
#include "NoteName.h"

#include "OptionValues.h"

#include <algorithm>
#include <limits>

namespace vossik {

namespace {

std::optional<TNoteChoice> ParseName(std::string_view Text)
{
    if (Text.empty())
        return std::nullopt;
    const char Letter = static_cast<char>(Text[0] & ~0x20); // upper case
    if (Letter < 'A' || Letter > 'G')
        return std::nullopt;
    TPitchName Name{Letter, 0, 0};
    Text.remove_prefix(1);
    // The sign keeps the octave of its letter: B#4 is C5 and Cb4 is B3, as musicians write them.
    if (Text.starts_with('#') || Text.starts_with('b')) {
        Name.Alter = Text[0] == '#' ? 1 : -1;
        Text.remove_prefix(1);
    }
    const std::optional<std::int32_t> Octave = ParseWholeNumber(Text);
    if (!Octave)
        return std::nullopt;
    Name.Octave = *Octave;
    // Any octave makes a name; one far off the piano gives a key that the range check rejects.
    const std::int64_t Key = PitchKey(Name);
    return TNoteChoice{static_cast<std::int32_t>(std::clamp<std::int64_t>(Key, std::numeric_limits<std::int32_t>::min(),
                                                                          std::numeric_limits<std::int32_t>::max())),
                       Name};
}

} // namespace

std::optional<TNoteChoice> ParseNote(std::string_view Text)
{
    if (const std::optional<std::int32_t> Key = ParseWholeNumber(Text))
        return TNoteChoice{*Key, std::nullopt};
    return ParseName(Text);
}

} // namespace vossik
