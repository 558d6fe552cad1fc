// The built-in synthesizer: a MIDI output that sounds through FluidSynth and the system's General MIDI SoundFont.
#pragma once

#include "MidiOutput.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vossik {

inline constexpr const char* BuiltinSoundFontPath = "/usr/share/sounds/sf2/default-GM.sf2";

// The built-in synthesizer: FluidSynth with the system's General MIDI SoundFont. An empty
// AudioDriver plays through FluidSynth's default audio output; "file" with AudioFile writes
// the sound, paced in real time, to that file instead.
std::unique_ptr<TMidiOutput> CreateBuiltinSynthOutput(const std::string& AudioDriver = {},
                                                      const std::filesystem::path& AudioFile = {});

} // namespace vossik
