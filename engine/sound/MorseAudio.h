// Audio files of Morse sequences, a keyed tone or FluidSynth's General MIDI instrument: the vossik_audio library, for the command line only.
#pragma once

#include "BandConditions.h"
#include "KeyedToneOutput.h"
#include "MorseSequence.h"

#include <filesystem>
#include <functional>
#include <utility>

namespace vossik {

// The ranges of the tone's settings.
inline constexpr double MinToneHz = 100, MaxToneHz = 4000, MinRiseMs = 1, MaxRiseMs = 20, MinVolumeDbfs = -60,
                        MaxVolumeDbfs = 0;
// A tone must stay below this share of the sample rate, well clear of the Nyquist frequency.
inline constexpr double MaxToneShareOfRate = 0.45;
inline constexpr std::int32_t DefaultSampleRate = 44100, DefaultOpusSampleRate = 48000;

struct TAudioSettings {
    // 0 for the file type's usual rate: 48000 Hz for Opus, 44100 Hz for the others.
    std::int32_t SampleRate = 0;
    // The tone: its frequency in Hz (0 for the note's equal-tempered one), rise and fall time, peak level.
    double ToneHz = 0, RiseMs = 5, VolumeDbfs = -3;
    // A pitch per word, from ToneHz up to this (0 for one pitch): see WordPitches.
    double ToneHighHz = 0;
    // The keyed tone on the band: noise, fading, other stations. The file's peak stays within the volume.
    TBandSettings Band;
    // The seed of the pitches per word and of the band's noise, fading and stations.
    std::uint64_t Seed = 0;
    // FluidSynth's General MIDI instrument Program from the SoundFont instead of the tone; an empty
    // SoundFont is the system's General MIDI SoundFont.
    bool Instrument = false;
    std::filesystem::path SoundFont;
    std::uint8_t Program = MorseProgram;
};

// Called now and then during a render with the share of the audio done, from 0 to 1; returning false stops it.
using TAudioProgress = std::function<bool(double Done)>;

// A render stopped through its progress callback; the target file is as it was.
class EAudioStopped : public Exception {
public:
    using Exception::Exception;
};

// The extensions, in lower case and without the dot, of the audio files that can be written here: the
// types libsndfile writes in mono. Sorted.
std::vector<std::string> AudioFileExtensions();

// libsndfile's format (type and encoding) of the audio files with an extension from AudioFileExtensions.
// The format is what the functions below write; FileName only names the file in messages.
int AudioFileFormat(const std::string& Extension);

// The sample rates that can be rendered: 8000 to 192000 Hz for the tone; for the instrument as far as
// FluidSynth goes.
std::pair<std::int32_t, std::int32_t> AudioSampleRateRange(bool Instrument = false);

// The sample rates Opus files take.
const std::vector<std::int32_t>& OpusSampleRates();

// The silence before and after an audio file's sound, in frames: a word gap at the sequence's speed, at least
// 100 ms, so the file starts and ends as a word would. Players and wireless outputs that wake on the first
// sound would otherwise clip the first tone, and decoders learn the noise floor from it before the first tone.
std::int64_t QuietFrames(const TMorseSequence& Sequence, std::int32_t SampleRate);

// Every check SaveMorseAudio makes before it writes, without touching any file: a sample rate the type and the sound take, the tone's frequency, rise time (no longer than
// the sequence's shortest tone) and level, or a readable SoundFont, the sequence and key, and for WAV a
// size that the format can hold. Throws Exception with a finished message.
void CheckMorseAudio(const std::filesystem::path& FileName, int Format, const TMorseSequence& Sequence,
                     std::uint8_t Note, const TAudioSettings& Settings);

// The sound of live play on the built-in output, as an audio file of the same settings sounds:
// the keyed tone (a frequency of 0 plays each note at its own pitch), its band from the same seed,
// and a pitch per word from the same seed. Checked as an audio file's tone is (frequency, rise
// time against the sequence's shortest tone, level, band). Throws Exception with a finished message.
TLiveSound LiveSound(const TMorseSequence& Sequence, std::uint8_t Note, const TAudioSettings& Settings);

// Renders the audio file as SaveMorseAudio does into Fd (open for reading and writing at offset 0, left
// open), where a file transaction stages FileName's new content.
void WriteMorseAudio(int Fd, const std::filesystem::path& FileName, int Format, const TMorseSequence& Sequence,
                     std::uint8_t Note, const TAudioSettings& Settings, const TAudioProgress& Progress = {});

// Writes the sequence as mono audio in libsndfile's Format. By default each note keys a sine at
// the tone's frequency (see TToneGenerator), exact to the sample; with Settings.Instrument FluidSynth plays
// the sequence as SaveMorseMidi would write it, on Note with the program, until the last note has died away.
// Both are deterministic. The sound starts and ends with silence as long as the sequence's word gap
// (WordGapTicks at its tempo, at least 100 ms), so players that wake on the first sound do not clip it and
// decoders hear the quiet before the first tone. The file is replaced only once complete, as SaveMorseMidi
// replaces its file.
// Throws Exception (EAudioStopped when Progress returned false).
void SaveMorseAudio(const std::filesystem::path& FileName, int Format, const TMorseSequence& Sequence,
                    std::uint8_t Note, const TAudioSettings& Settings, const TAudioProgress& Progress = {});

} // namespace vossik
