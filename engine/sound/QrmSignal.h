// Another station on the band: a keyed tone repeating its own sequence at its own pitch and level.
#pragma once

#include "KeyedTone.h"
#include "MorseSequence.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vossik {

// What another station sends and how it sounds: its sequence (at its own speed), repeated with the
// sequence's loop; its pitch; its level beside the practice tone's; when it first starts.
struct TQrmSignal {
    TMorseSequence Sequence;
    double FrequencyHz = 0, LevelDb = 0, DelaySeconds = 0;
};

// Keys a tone through the station's sequence over and over from its delay on, for as long as asked.
// Real-time safe after construction.
class TQrmStation {
public:
    // The tone peaks at Amplitude.
    TQrmStation(const TQrmSignal& Signal, double Amplitude, double RiseMs, std::int32_t SampleRate);
    // Adds the station's next samples to Out.
    void Add(float* Out, std::size_t Frames);

private:
    // The frame of the next key edge: the start or end of note FNote in repetition FRound.
    std::int64_t NextEdge() const;

    const TMorseSequence& FSequence;
    TKeyedTone FTone;
    std::int32_t FSampleRate;
    std::int64_t FDelayFrames;
    std::int64_t FPos = 0, FRound = 0;
    std::size_t FNote = 0;
    bool FDown = false;
    std::array<float, 512> FScratch{};
};

} // namespace vossik
