// The MIDI output a player uses: the one a user names, else the first MIDI port, else the built-in output.
#pragma once

#include "KeyedToneOutput.h"
#include "MidiOutput.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossik {

// The output named by Name ("builtin" for the keyed tone, "gm" for the General MIDI instrument
// of the built-in synthesizer, or part of a port's name); an empty name picks the default:
// VOSSIK_MIDI_OUTPUT when set, else the first MIDI port that is not a pass-through port, else
// the built-in output. The choice is made when the output is opened. With Sound, the built-in
// output plays that sound, and choosing any other output fails.
std::unique_ptr<TMidiOutput> CreateMidiOutput(std::string_view Name = {}, std::optional<TLiveSound> Sound = std::nullopt);

// Loads ahead what opening an output loads the first time (the audio libraries), so that the
// first Play does not wait for it. From any thread, at any time; opening waits for it if needed.
void PrepareMidiOutputs();

// The names of the outputs that can be opened now, the built-in ones included.
std::vector<std::string> ListMidiOutputs();

} // namespace vossik
