// The --note value: a MIDI key number or a note name such as F5 or C#4.
#include "NoteName.h"

#include <charconv>

namespace vossik {

namespace {

// Semitones above C of the natural notes A to G.
constexpr int NaturalSemitones[] = {9, 11, 0, 2, 4, 5, 7};

std::optional<int> ParseInteger(std::string_view Text)
{
    int Value;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size())
        return std::nullopt;
    return Value;
}

std::optional<int> ParseName(std::string_view Text)
{
    if (Text.empty())
        return std::nullopt;
    const char Letter = static_cast<char>(Text[0] & ~0x20); // upper case
    if (Letter < 'A' || Letter > 'G')
        return std::nullopt;
    int Semitone = NaturalSemitones[Letter - 'A'];
    Text.remove_prefix(1);
    if (Text.starts_with('#')) {
        ++Semitone;
        Text.remove_prefix(1);
    }
    const std::optional<int> Octave = ParseInteger(Text);
    if (!Octave || *Octave < -1 || *Octave > 9)
        return std::nullopt;
    return (*Octave + 1) * 12 + Semitone;
}

} // namespace

std::optional<std::uint8_t> ParseNote(std::string_view Text)
{
    std::optional<int> Key = ParseInteger(Text);
    if (!Key)
        Key = ParseName(Text);
    if (!Key || *Key < LowestNote || *Key > HighestNote)
        return std::nullopt;
    return static_cast<std::uint8_t>(*Key);
}

} // namespace vossik
