// What the MIDI output back ends share inside the engine: error codes with texts, and the MIDI port list.
#pragma once

#include "MidiOutput.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vossik {

// Codes the back ends return. Each failure keeps a finished text that DescribeError returns.
enum TMidiOutputError : std::uint32_t {
    meNoOutput = 1,
    meNoMatchingOutput,
    mePortOpen,
    mePortSend,
    meSoundFont,
    meSynth,
    meAudio,
};

// An output whose error texts carry details known only when the error happens.
class TDescribedMidiOutput : public TMidiOutput {
public:
    std::optional<std::string> DescribeError(std::uint32_t Code) const override;

protected:
    // Keeps Text as the description of Code and returns Code.
    std::uint32_t Fail(std::uint32_t Code, std::string Text);

private:
    std::map<std::uint32_t, std::string> FTexts;
};

// ALSA and JACK print every failed probe or open to the terminal; our own messages say what went
// wrong. Called before any output is probed or opened; it stays in force for the process.
void QuietenAudioLibraries();

// One MIDI port as RtMidi sees it: the API it belongs to and the port's name.
struct TMidiPort {
    int Api;
    std::string Name;
};

// The ports of every compiled RtMidi API that works now; an API that cannot start lists none.
std::vector<TMidiPort> ListMidiPorts();
// A port that only forwards to other ports ("Midi Through") makes no sound of its own.
bool IsPassThroughPort(const TMidiPort& Port);
// The port is looked up again by name when the output is opened.
std::unique_ptr<TMidiOutput> CreateMidiPortOutput(const TMidiPort& Port);

} // namespace vossik
