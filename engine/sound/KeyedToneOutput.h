// The built-in output: the keyed Morse tone, played live through the desktop's audio.
#pragma once

#include "KeyedTone.h"
#include "MidiOutput.h"

#include <memory>
#include <string>

namespace vossik {

// The rate the built-in output's stream runs at: the one most sound servers and devices run at,
// so nothing resamples the tone.
inline constexpr std::int32_t LiveToneRate = 48000;

// A MIDI output that sounds each note as a clean keyed sine at the note's pitch (Tone gives its
// rise time and level; its frequency and rate are the output's own). An empty AudioDriver plays
// through the desktop's sound server (PulseAudio, or PipeWire through pipewire-pulse) with
// PulseAudio's client API, and where none answers through FluidSynth's default audio driver
// (ALSA); "pulseaudio" asks for the sound server only, and "jack" and FluidSynth's other drivers
// can be named.
std::unique_ptr<TMidiOutput> CreateKeyedToneOutput(const TToneSettings& Tone = {}, const std::string& AudioDriver = {});

// Loads the sound server's client library, which the first Open would otherwise wait for.
void PrepareKeyedToneOutput();

} // namespace vossik
