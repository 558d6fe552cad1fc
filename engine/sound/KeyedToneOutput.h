// The built-in output: the keyed Morse tone, played live through the desktop's audio.
#pragma once

#include "MidiOutput.h"

#include <memory>
#include <string>

namespace vossik {

// A MIDI output that sounds each note as a clean keyed sine at the note's pitch, through
// FluidSynth's audio drivers with a callback of its own. An empty AudioDriver takes FluidSynth's
// default (ALSA); "pulseaudio", "jack" and the others it knows can be named.
std::unique_ptr<TMidiOutput> CreateKeyedToneOutput(const std::string& AudioDriver = {});

} // namespace vossik
