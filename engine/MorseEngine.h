// The Vossik engine's one public header: the sequence and its speed, decoding, MIDI files and sheet music, safe file writing, the keyed tone, MIDI outputs (the keyed tone live, the built-in synthesizer), the player and stop signals.
#pragma once

#include "BuiltinSynthOutput.h"
#include "EngineError.h"
#include "FileError.h"
#include "FileTransaction.h"
#include "KeyedTone.h"
#include "KeyedToneOutput.h"
#include "MidiFileWriter.h"
#include "MidiOutput.h"
#include "MidiOutputChoice.h"
#include "MorseDecoder.h"
#include "MorsePlayer.h"
#include "MorseSequence.h"
#include "MorseSpeed.h"
#include "MusicXmlWriter.h"
#include "StopSignals.h"
#include "UncodedCharacters.h"
