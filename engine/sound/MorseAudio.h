// Audio files of Morse sequences, rendered offline by FluidSynth: the vossik_audio library, for the command line only.
#pragma once

#include "MorseSequence.h"

#include <filesystem>
#include <functional>
#include <utility>

namespace vossik {

struct TAudioSettings {
    std::int32_t SampleRate = 44100;
    // Empty for the system's General MIDI SoundFont.
    std::filesystem::path SoundFont;
};

// Called now and then during a render with the share of the audio done, from 0 to 1; returning false stops it.
using TAudioProgress = std::function<bool(double Done)>;

// A render stopped through its progress callback; the target file is as it was.
class EAudioStopped : public Exception {
public:
    using Exception::Exception;
};

// True when FileName ends in ".mid", in any letter case, or has no extension at all (a MIDI file, as
// vossik-cli always wrote): a Standard MIDI File, not audio.
bool IsMidiFileName(const std::filesystem::path& FileName);

// The extensions, in lower case and without the dot, of the audio files that can be written here:
// what FluidSynth's file renderer offers and can write in stereo, and "ogg" for Ogg Vorbis. Sorted.
std::vector<std::string> AudioFileExtensions();

// The sample rates that can be rendered: 8000 to 192000 Hz as far as FluidSynth goes.
std::pair<std::int32_t, std::int32_t> AudioSampleRateRange();

// Every check SaveMorseAudio makes before it writes, without touching any file: an audio extension (in any
// letter case), the sample rate, a readable SoundFont, the sequence and key, and for WAV a size that the
// format can hold. Throws Exception with a finished message.
void CheckMorseAudio(const std::filesystem::path& FileName, const TMorseSequence& Sequence, std::uint8_t Note,
                     const TAudioSettings& Settings);

// Renders the audio file as SaveMorseAudio does into Fd (open for reading and writing at offset 0, left
// open), where a file transaction stages FileName's new content; FileName gives the type and the messages.
void WriteMorseAudio(int Fd, const std::filesystem::path& FileName, const TMorseSequence& Sequence, std::uint8_t Note,
                     const TAudioSettings& Settings, const TAudioProgress& Progress = {});

// Renders the sequence as SaveMorseMidi would write it, played on Note with program 80, to the audio file
// whose type the extension names. FluidSynth renders it offline and deterministically; the file ends once the
// sequence has ended and the last note has died away. The file is replaced only once complete, as
// SaveMorseMidi replaces its file. Throws Exception (EAudioStopped when Progress returned false).
void SaveMorseAudio(const std::filesystem::path& FileName, const TMorseSequence& Sequence, std::uint8_t Note,
                    const TAudioSettings& Settings, const TAudioProgress& Progress = {});

} // namespace vossik
