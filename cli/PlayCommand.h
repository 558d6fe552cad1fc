// vossik-cli --play: the list of MIDI outputs, and playing a sequence while showing the sounding code.
#pragma once

#include "CliOptions.h"

#include <iosfwd>

namespace vossik {

// With the output name "list": prints the outputs, one a line, and returns true.
bool ListOutputsIfAsked(const TLivePlayOptions& Options, std::ostream& Out);

// Plays the sequence to its end, or until SIGINT, SIGTERM or SIGHUP, writing the Morse code
// along as it sounds; with Options.SetsSound, the built-in output sounds the tone, band and
// pitches per word Audio sets, as an audio file of them does (and no other output is played on).
// Returns the signal that stopped it, or 0. Throws Exception when the tone's settings are out of
// range, playback fails or the output can no longer be written; the player is stopped and its
// output silenced and closed on every way out.
int PlayLive(const TMorseSequence& Sequence, std::uint8_t Note, const TLivePlayOptions& Options, const TAudioSettings& Audio,
             std::ostream& Out);

// Plays the sequence once, without showing it, to its end or until Signals has caught a stop signal,
// which stops the sound at once. Throws Exception when playback fails.
void PlayOnce(const TMorseSequence& Sequence, std::uint8_t Note, const TLivePlayOptions& Options,
              const TAudioSettings& Audio, const TStopSignals& Signals);

} // namespace vossik
