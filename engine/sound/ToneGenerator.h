// The keyed tone of a whole Morse sequence as 16-bit mono samples, block after block.
#pragma once

#include "KeyedTone.h"
#include "MorseSequence.h"

#include <cstdint>
#include <map>
#include <vector>

namespace vossik {

// The frame of the sample rate at which a tick of a sequence at TempoMicroseconds per quarter note falls,
// computed exactly and rounded to the nearest frame.
std::int64_t TickFrame(std::int64_t Tick, std::uint32_t TempoMicroseconds, std::int32_t SampleRate);

// Renders a sequence as a keyed tone: each note keys the tone down at its start frame and up at its end
// frame (TickFrame of its ticks), so between the half-amplitude points, R/2 after each edge for a rise
// time of R frames, every tone and gap lasts exactly its length in whole frames. The audio ends with the
// later of the sequence's end and the last ramp down. Memory stays the same whatever the length: every
// tone that starts in silence and ends in silence is rendered once per length and pitch and copied.
class TToneGenerator {
public:
    // NoteFrequencies, when not empty, gives each note its own pitch (see WordPitches); a pitch changes
    // only in silence.
    TToneGenerator(const TMorseSequence& Sequence, const TToneSettings& Settings, std::vector<double> NoteFrequencies = {});
    std::int64_t TotalFrames() const { return FTotalFrames; }
    // Writes the next samples into Out, at most Frames of them; returns how many, fewer only at the end.
    std::size_t Render(std::int16_t* Out, std::size_t Frames);

private:
    struct TEdges {
        std::int64_t Down, Up;
    };
    TEdges NoteEdges(std::size_t Index) const;
    // Starts what comes at FPos: silence, a copy of a cached tone, or the tone keyed directly.
    void StartSpan();
    const std::vector<std::int16_t>& CachedTone(std::int64_t Length, double Frequency);
    double NoteFrequency(std::size_t Index) const;
    void KeyDownFor(std::size_t Index);
    void RenderDirect(std::int16_t* Out, std::size_t Frames);

    const TMorseSequence& FSequence;
    TToneSettings FSettings;
    TKeyedTone FTone;
    std::int64_t FRise, FTotalFrames;
    std::int64_t FPos = 0;
    std::size_t FNextNote = 0;
    // The current span: up to FSpanEnd, either a copy from FCopy (starting at FSpanStart) or silence,
    // or the directly keyed tone.
    enum class TSpan { Silence, Copy, Direct } FSpan = TSpan::Silence;
    std::int64_t FSpanStart = 0, FSpanEnd = 0;
    const std::vector<std::int16_t>* FCopy = nullptr;
    // While keyed directly: whether the key is down, and the frame of its next change.
    bool FKeyIsDown = false;
    std::int64_t FNextChange = 0;
    std::vector<double> FNoteFrequencies;
    std::map<std::pair<std::int64_t, double>, std::vector<std::int16_t>> FCache;
    std::size_t FCachedFrames = 0;
    std::vector<float> FScratch;
};

} // namespace vossik
