// Live play for vossik-cli: its options, the list of MIDI outputs, and playing a sequence while showing the sounding code.
#pragma once

#include "MorseEngine.h"

#include <CLI/CLI.hpp>

#include <iosfwd>
#include <string>

namespace vossik {

struct TLivePlayOptions {
    bool Play = false, Loop = false;
    std::string Output; // empty: the default output; "list": list the outputs instead

    bool ListsOutputs() const { return Output == "list"; }
};

void AddLivePlayOptions(CLI::App& App, TLivePlayOptions& Options);

// With the output name "list": prints the outputs, one a line, and returns true.
bool ListOutputsIfAsked(const TLivePlayOptions& Options, std::ostream& Out);

// Plays the sequence to its end, or until SIGINT, SIGTERM or SIGHUP, writing the Morse code
// along as it sounds. Returns the signal that stopped it, or 0. Throws Exception when playback
// fails or the output can no longer be written; the player is stopped and its output silenced
// and closed on every way out.
int PlayLive(const TMorseSequence& Sequence, std::uint8_t Note, const TLivePlayOptions& Options, std::ostream& Out);

} // namespace vossik
