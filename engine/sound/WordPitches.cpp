// Draws a pitch for each word of a sequence.
#include "WordPitches.h"

#include "RandomStream.h"

#include <algorithm>
#include <cmath>

namespace vossik {

namespace {
constexpr std::uint64_t PitchStream = 0x7069746368;
} // namespace

std::vector<double> WordPitches(const TMorseSequence& Sequence, double LowHz, double HighHz, std::uint64_t Seed)
{
    TRandomStream Random(Seed, PitchStream);
    // Rounds the range inward, so both bounds are whole hertz: 500.2 to 503.9 draws from 501 to
    // 503.
    const auto Low = static_cast<std::int64_t>(std::ceil(LowHz)), High = static_cast<std::int64_t>(std::floor(HighHz));
    std::vector<double> Pitches;
    Pitches.reserve(Sequence.Notes.size());
    double Pitch = 0;
    for (std::size_t I = 0; I < Sequence.Notes.size(); ++I) {
        bool NewWord = I == 0;
        if (!NewWord) {
            // The text from the previous note's symbol up to this one's, so the gap between them
            // is in it: for ". / -" it is ". / ", whose slash starts a new word.
            const std::u16string_view Between = std::u16string_view(Sequence.DisplayText)
                                                    .substr(std::size_t(Sequence.Notes[I - 1].DisplayStart),
                                                            std::size_t(Sequence.Notes[I].DisplayStart - Sequence.Notes[I - 1].DisplayStart));
            NewWord = Between.find_first_of(u"/\n") != std::u16string_view::npos;
        }
        // Only a word's first note draws; its other notes repeat that pitch, so the stream
        // advances once per word.
        if (NewWord)
            Pitch = double(Random.Between(Low, std::max(Low, High)));
        Pitches.push_back(Pitch);
    }
    return Pitches;
}

} // namespace vossik
