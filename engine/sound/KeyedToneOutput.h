// The built-in output: the keyed Morse tone, played live through the desktop's audio.
#pragma once

#include "BandConditions.h"
#include "KeyedTone.h"
#include "MidiOutput.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vossik {

// The rate the built-in output's stream runs at: the one most sound servers and devices run at,
// so nothing resamples the tone.
inline constexpr std::int32_t LiveToneRate = 48000;

// What the built-in output sounds: the keyed tone, the band it is heard on, and a pitch for each note.
struct TLiveSound {
    // Its rise time and level; a frequency above 0 sounds every key at that pitch (0: each key at
    // its own). The rate is the output's own.
    TToneSettings Tone;
    // Noise, fading and other stations around the tone, from the stream's first sample to its
    // last, between the tones too, as in audio files; Seed makes them, as it does for a file.
    TBandSettings Band;
    std::uint64_t Seed = 0;
    // When not empty, the pitch of each note played, in turn (see WordPitches); once every one has
    // sounded, the next note takes the first again, as the next pass of a loop starts over.
    std::vector<double> NotePitches;
};

// A MIDI output that sounds each note as a clean keyed sine, as Sound says. An empty AudioDriver
// plays through the desktop's sound server (PulseAudio, or PipeWire through pipewire-pulse) with
// PulseAudio's client API, and where none answers through FluidSynth's default audio driver
// (ALSA); "pulseaudio" asks for the sound server only, and "jack" and FluidSynth's other drivers
// can be named.
std::unique_ptr<TMidiOutput> CreateKeyedToneOutput(const TLiveSound& Sound = {}, const std::string& AudioDriver = {});

// Loads the sound server's client library and connects to the server, which the first Open
// would otherwise wait for; the connection is kept for the plays that follow.
void PrepareKeyedToneOutput();

} // namespace vossik
