// The MIDI output the player talks to: one small interface over MIDI ports, the built-in synthesizer and test outputs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossik {

// The operations playback needs. Codes are 0 for success; any other value is an error
// that DescribeError can turn into a text for the user. SendShort only after a successful
// Open; Reset and Close never throw and do nothing when nothing is open.
class TMidiOutput {
public:
    virtual ~TMidiOutput() = default;
    virtual std::uint32_t Open() = 0;
    // Message packs status, data 1 and data 2 as Status + Data1 * 256 + Data2 * 65536.
    virtual std::uint32_t SendShort(std::uint32_t Message) = 0;
    // Silences every sounding note.
    virtual void Reset() = 0;
    virtual void Close() = 0;
    virtual std::optional<std::string> DescribeError(std::uint32_t Code) const = 0;
};

// The output named by Name ("builtin", or part of a port's name); an empty name picks the
// default: VOSSIK_MIDI_OUTPUT when set, else the first MIDI port that is not a pass-through
// port, else the built-in synthesizer. The choice is made when the output is opened.
std::unique_ptr<TMidiOutput> CreateMidiOutput(std::string_view Name = {});

// The built-in synthesizer: FluidSynth with the system's General MIDI SoundFont. An empty
// AudioDriver plays through FluidSynth's default audio output; "file" with AudioFile writes
// the sound, paced in real time, to that file instead.
std::unique_ptr<TMidiOutput> CreateBuiltinSynthOutput(const std::string& AudioDriver = {},
                                                      const std::filesystem::path& AudioFile = {});

// The names of the outputs that can be opened now, the built-in synthesizer included.
std::vector<std::string> ListMidiOutputs();

} // namespace vossik
