// The Vossik engine's one public header: the sequence and its speed, decoding, MIDI files, safe file writing, the keyed tone, MIDI outputs (the keyed tone live, the built-in synthesizer), the player and stop signals, and Morse read from sound. Sheet music (MusicXmlWriter.h), audio files (MorseAudio.h) and Morse read from audio files (SoundFileListener.h) are for the command line, which links them alone.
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
#include "MorseListener.h"
#include "MorsePlayer.h"
#include "MorseSequence.h"
#include "MorseSpeed.h"
#include "StopSignals.h"
#include "UncodedCharacters.h"
