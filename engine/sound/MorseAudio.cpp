// Audio files of Morse sequences: FluidSynth's MIDI-file player plays the sequence's MIDI bytes into its file renderer.
#include "MorseAudio.h"

#include "BuiltinSynthOutput.h"
#include "FileError.h"
#include "FileExtension.h"
#include "FluidFileRenderer.h"
#include "MidiFileWriter.h"
#include "SafeFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vossik {

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t LowestSampleRate = 8000, HighestSampleRate = 192000;
// Ogg Vorbis files are known as .ogg; libsndfile, and so FluidSynth, names the type after .oga.
constexpr const char* OggExtension = "ogg";
constexpr const char* OggFileType = "oga";
// A release tail longer than this is cut, so a SoundFont with endless releases cannot make endless files.
constexpr double MaxReleaseSeconds = 2.0;
// A WAV file counts its bytes after the first 8 in 32 bits; its header before the samples takes 36 of them.
constexpr std::uint64_t MaxWavDataBytes = 0xFFFFFFFFull - 36;
constexpr std::uint64_t BytesPerFrame = 2 * 2; // stereo, 16-bit

// FluidSynth's name for the type of the audio file that FileName's extension names.
std::string AudioFileType(const fs::path& FileName)
{
    const std::string Extension = LowerCaseExtension(FileName);
    const std::vector<std::string> Extensions = AudioFileExtensions();
    if (Extension.empty() || std::find(Extensions.begin(), Extensions.end(), Extension) == Extensions.end()) {
        std::string Supported = ".mid, .musicxml, .mxl";
        for (const std::string& Item : Extensions)
            Supported += ", ." + Item;
        throw Exception("The file type of \"" + FileName.string() + "\" is not known from its extension. Supported: " +
                        Supported + ".");
    }
    return Extension == OggExtension ? OggFileType : Extension;
}

void CheckSampleRate(std::int32_t SampleRate)
{
    const auto [Min, Max] = AudioSampleRateRange();
    if (SampleRate < Min || SampleRate > Max)
        throw Exception("The sample rate must be between " + std::to_string(Min) + " and " + std::to_string(Max) + " Hz.");
}

fs::path SoundFontPath(const TAudioSettings& Settings)
{
    return FullPath(Settings.SoundFont.empty() ? fs::path(BuiltinSoundFontPath) : Settings.SoundFont);
}

void CheckSoundFont(const fs::path& SoundFont)
{
    const TFluidLogCapture Log;
    const int Fd = ::open(SoundFont.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        throw Exception("Cannot read the SoundFont \"" + SoundFont.string() + "\". " + std::strerror(errno) +
                        ". The Debian packages timgm6mb-soundfont and fluid-soundfont-gm provide a General MIDI SoundFont.");
    ::close(Fd);
    if (!fluid_is_soundfont(SoundFont.c_str()))
        throw Exception("The file \"" + SoundFont.string() + "\" is not a SoundFont.");
}

// Frames from the start to the end of the track at TotalTicks, rounded up.
std::uint64_t SequenceFrames(const TMorseSequence& Sequence, std::int32_t SampleRate)
{
    const double Seconds = double(Sequence.TotalTicks) * Sequence.TempoMicroseconds / MidiPPQ / 1e6;
    return static_cast<std::uint64_t>(std::ceil(Seconds * SampleRate));
}

// The most frames a render can take: the sequence, the player's millisecond clock and the periods that
// notice the end, and the longest release tail.
std::uint64_t MaxRenderFrames(const TMorseSequence& Sequence, std::int32_t SampleRate)
{
    return SequenceFrames(Sequence, SampleRate) + SampleRate / 1000 + 2 * TFluidFileRenderer::PeriodFrames +
           static_cast<std::uint64_t>(MaxReleaseSeconds * SampleRate);
}

void CheckWavSize(const TMorseSequence& Sequence, std::int32_t SampleRate)
{
    const std::uint64_t Bytes = MaxRenderFrames(Sequence, SampleRate) * BytesPerFrame;
    if (Bytes > MaxWavDataBytes) {
        char Size[32];
        std::snprintf(Size, sizeof Size, "%.1f", double(Bytes) / (1ull << 30));
        throw Exception("The audio would take " + std::string(Size) +
                        " GiB, more than a WAV file can hold (4 GiB). Save it as FLAC instead.");
    }
}

// FluidSynth's reason, when it gave one, in brackets after a message.
std::string Because(const std::string& Reason)
{
    return Reason.empty() ? "" : " (" + Reason + ")";
}

// Cannot write file "<full path>". <FluidSynth's reason>.
[[noreturn]] void ThrowWriteError(const fs::path& Shown, const std::string& Reason)
{
    throw Exception("Cannot write file \"" + Shown.string() + "\"." + (Reason.empty() ? "" : " " + Reason + "."));
}

// libsndfile loses the system's reason in some encoders (Ogg Vorbis says "Unspecified internal error"), so
// a write that fails on a file system with next to no space left says that, as the system would.
std::string WriteFailureReason(int Fd, const std::string& LibraryReason)
{
    struct statvfs Space;
    if (::fstatvfs(Fd, &Space) == 0 && std::uint64_t{Space.f_bavail} * Space.f_frsize < (1u << 20))
        return std::strerror(ENOSPC);
    return LibraryReason;
}

// What a render needs, found by the checks.
struct TAudioJob {
    std::string FileType;
    fs::path SoundFont;
    std::string Midi;
};

TAudioJob PrepareAudio(const fs::path& FileName, const TMorseSequence& Sequence, std::uint8_t Note,
                       const TAudioSettings& Settings)
{
    TAudioJob Job;
    Job.FileType = AudioFileType(FileName);
    CheckSampleRate(Settings.SampleRate);
    Job.SoundFont = SoundFontPath(Settings);
    CheckSoundFont(Job.SoundFont);
    Job.Midi = BuildMorseMidi(Sequence, Note);
    if (Job.FileType == "wav")
        CheckWavSize(Sequence, Settings.SampleRate);
    return Job;
}

// Plays the MIDI bytes into the renderer until the track has ended and no voice sounds any more.
void Render(const TAudioJob& Job, const TMorseSequence& Sequence, const TAudioSettings& Settings, int Fd,
            const fs::path& Shown, const TAudioProgress& Progress)
{
    TFluidLogCapture Log;
    // FluidSynth opens its file by name; this one reaches the open file.
    TFluidFileRenderer Renderer(Job.FileType, Settings.SampleRate, "/proc/self/fd/" + std::to_string(Fd), Log);
    fluid_synth_t* Synth = Renderer.Synth();
    if (fluid_synth_sfload(Synth, Job.SoundFont.c_str(), 1) == FLUID_FAILED)
        throw Exception("Cannot load the SoundFont \"" + Job.SoundFont.string() + "\": the file is damaged or incomplete.");
    // The player is deleted before the synthesizer it plays into.
    TFluidPtr<fluid_player_t> Player(new_fluid_player(Synth));
    if (!Player || fluid_player_add_mem(Player.get(), Job.Midi.data(), Job.Midi.size()) != FLUID_OK ||
        fluid_player_play(Player.get()) != FLUID_OK)
        throw Exception("FluidSynth could not play the MIDI data" + Because(Log.Take()) + ".");

    const std::uint64_t Expected = std::max<std::uint64_t>(SequenceFrames(Sequence, Settings.SampleRate), 1);
    const std::uint64_t MaxTail = static_cast<std::uint64_t>(MaxReleaseSeconds * Settings.SampleRate);
    // A report for every 64 periods, about 1.5 seconds of audio at 44100 Hz.
    const std::uint64_t ReportEvery = 64;
    std::uint64_t Periods = 0, TailFrames = 0;
    const auto WritePeriod = [&] {
        if (!Renderer.ProcessPeriod())
            ThrowWriteError(Shown, WriteFailureReason(Fd, Log.Take()));
        if (++Periods % ReportEvery == 0 && Progress &&
            !Progress(std::min(1.0, double(Periods * TFluidFileRenderer::PeriodFrames) / double(Expected))))
            throw EAudioStopped("Rendering stopped; \"" + Shown.string() + "\" was not written.");
    };
    // The player keeps its status at playing for a while after the end of the track, so its position tells
    // when the track is over; it loads the MIDI data with the first period.
    do
        WritePeriod();
    while (fluid_player_get_current_tick(Player.get()) < fluid_player_get_total_ticks(Player.get()));
    for (; fluid_synth_get_active_voice_count(Synth) > 0 && TailFrames < MaxTail; TailFrames += TFluidFileRenderer::PeriodFrames)
        WritePeriod();

    Player.reset();
    const std::string Complaint = Renderer.Close(Log);
    if (!Complaint.empty())
        ThrowWriteError(Shown, WriteFailureReason(Fd, Complaint));
    if (Progress)
        Progress(1.0);
}

} // namespace

bool IsMidiFileName(const fs::path& FileName)
{
    const std::string Extension = LowerCaseExtension(FileName);
    return Extension == "mid" || Extension.empty();
}

std::vector<std::string> AudioFileExtensions()
{
    TFluidLogCapture Log;
    std::vector<std::string> Extensions;
    for (const std::string& Type : FluidFileTypes()) {
        // Sound Designer II keeps part of its data in a second file beside the first, which a safe save cannot
        // replace along with it.
        if (Type == "sd2")
            continue;
        // Some types take no stereo 16-bit samples, or lack an encoder; trying costs a fraction of a millisecond.
        try {
            const TFluidFileRenderer Probe(Type, 44100, "/dev/null", Log);
        } catch (const Exception&) {
            continue;
        }
        Extensions.push_back(Type);
        if (Type == OggFileType)
            Extensions.push_back(OggExtension);
    }
    std::sort(Extensions.begin(), Extensions.end());
    return Extensions;
}

std::pair<std::int32_t, std::int32_t> AudioSampleRateRange()
{
    double Min, Max;
    FluidSampleRateRange(Min, Max);
    return {std::max(LowestSampleRate, static_cast<std::int32_t>(std::ceil(Min))),
            std::min(HighestSampleRate, static_cast<std::int32_t>(std::floor(Max)))};
}

void CheckMorseAudio(const fs::path& FileName, const TMorseSequence& Sequence, std::uint8_t Note,
                     const TAudioSettings& Settings)
{
    PrepareAudio(FileName, Sequence, Note, Settings);
}

void WriteMorseAudio(int Fd, const fs::path& FileName, const TMorseSequence& Sequence, std::uint8_t Note,
                     const TAudioSettings& Settings, const TAudioProgress& Progress)
{
    const TAudioJob Job = PrepareAudio(FileName, Sequence, Note, Settings);
    Render(Job, Sequence, Settings, Fd, FullPath(FileName), Progress);
}

void SaveMorseAudio(const fs::path& FileName, const TMorseSequence& Sequence, std::uint8_t Note,
                    const TAudioSettings& Settings, const TAudioProgress& Progress)
{
    SaveFileThrough(FileName, [&](int Fd) { WriteMorseAudio(Fd, FileName, Sequence, Note, Settings, Progress); });
}

} // namespace vossik
