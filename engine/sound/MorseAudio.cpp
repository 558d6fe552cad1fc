// Audio files of Morse sequences: the keyed tone or FluidSynth's instrument, in blocks through libsndfile.
#include "MorseAudio.h"

#include "KeyedToneOutput.h"

#include "BuiltinSynthOutput.h"
#include "FileError.h"
#include "FluidFileRenderer.h"
#include "MidiFileWriter.h"
#include "SafeFileWriter.h"
#include "SndFileWriter.h"
#include "ToneGenerator.h"
#include "WordPitches.h"

#include <algorithm>
#include <functional>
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
// A release tail longer than this is cut, so a SoundFont with endless releases cannot make endless files.
constexpr double MaxReleaseSeconds = 2.0;
// A WAV file counts its bytes after the first 8 in 32 bits; its header before the samples takes 36 of them.
constexpr std::uint64_t MaxWavDataBytes = 0xFFFFFFFFull - 36;
constexpr std::uint64_t BytesPerFrame = 2; // mono, 16-bit
// Samples go to the file in blocks of this many frames; progress is reported every few blocks.
constexpr std::size_t BlockFrames = 16384;
constexpr std::uint64_t ReportEveryBlocks = 8;
// The instrument's tail is checked for silence this often.
constexpr std::int64_t TailStepFrames = 1024;
// The shortest silence around a file's sound, whatever the speed.
constexpr std::int64_t MinQuietMs = 100;

// A number as a person writes it: at most one decimal, none when whole.
std::string Number(double Value)
{
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.1f", Value);
    std::string Result = Text;
    if (Result.size() > 2 && Result.compare(Result.size() - 2, 2, ".0") == 0)
        Result.resize(Result.size() - 2);
    return Result;
}

bool IsOpus(int Format)
{
    return (Format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS;
}

std::int32_t ChosenSampleRate(int Format, const TAudioSettings& Settings)
{
    if (Settings.SampleRate != 0)
        return Settings.SampleRate;
    return IsOpus(Format) ? DefaultOpusSampleRate : DefaultSampleRate;
}

// The rate must suit the sound and the type; the encoder itself is asked by opening a file on /dev/null.
void CheckSampleRate(const fs::path& FileName, int Format, std::int32_t SampleRate, bool Instrument)
{
    const auto [Min, Max] = AudioSampleRateRange(Instrument);
    if (SampleRate < Min || SampleRate > Max)
        throw Exception("The sample rate must be between " + std::to_string(Min) + " and " + std::to_string(Max) + " Hz" +
                        (Instrument ? " for the instrument." : "."));
    const std::vector<std::int32_t>& Opus = OpusSampleRates();
    if (IsOpus(Format) && std::find(Opus.begin(), Opus.end(), SampleRate) == Opus.end()) {
        std::string Rates;
        for (std::size_t I = 0; I < Opus.size(); ++I)
            Rates += (I == 0 ? "" : I + 1 == Opus.size() ? " or " : ", ") + std::to_string(Opus[I]);
        throw Exception("Opus files take a sample rate of " + Rates + " Hz, not " + std::to_string(SampleRate) + ".");
    }
    const int Fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (Fd < 0)
        return;
    try {
        TSndFileWriter Probe(Fd, Format, SampleRate);
        ::close(Fd);
    } catch (const Exception& Error) {
        ::close(Fd);
        throw Exception("Cannot write \"" + FileName.filename().string() + "\" at " + std::to_string(SampleRate) +
                        " Hz (" + Error.what() + ").");
    }
}

// The length of the sequence's shortest tone in milliseconds.
double ShortestToneMs(const TMorseSequence& Sequence)
{
    std::int32_t Shortest = 0;
    for (const TMorseNote& Note : Sequence.Notes)
        if (Note.DurationTicks > 0 && (Shortest == 0 || Note.DurationTicks < Shortest))
            Shortest = Note.DurationTicks;
    return double(Shortest) * Sequence.TempoMicroseconds / MidiPPQ / 1000.0;
}

TToneSettings ToneSettings(std::uint8_t Note, const TAudioSettings& Settings, std::int32_t SampleRate)
{
    TToneSettings Tone;
    Tone.FrequencyHz = Settings.ToneHz != 0 ? Settings.ToneHz : NoteFrequency(Note);
    Tone.RiseMs = Settings.RiseMs;
    Tone.PeakDbfs = Settings.VolumeDbfs;
    Tone.SampleRate = SampleRate;
    return Tone;
}

// The highest pitch the file will hold: the tone's, the top of its range, or another station's.
double HighestPitch(const TAudioSettings& Settings, const TToneSettings& Tone)
{
    double Highest = std::max(Tone.FrequencyHz, Settings.ToneHighHz);
    for (const TQrmSignal& Signal : Settings.Band.Qrm)
        Highest = std::max(Highest, Signal.FrequencyHz);
    return Highest;
}

void CheckTone(const TMorseSequence& Sequence, const TAudioSettings& Settings, const TToneSettings& Tone)
{
    const auto InRange = [](double Hz) { return Hz >= MinToneHz && Hz <= MaxToneHz; };
    if (Settings.ToneHz != 0 && !InRange(Settings.ToneHz))
        throw Exception("The tone must be between " + Number(MinToneHz) + " and " + Number(MaxToneHz) + " Hz.");
    if (Settings.ToneHighHz != 0 && !(Settings.ToneHz != 0 && InRange(Settings.ToneHighHz) && Settings.ToneHighHz > Settings.ToneHz))
        throw Exception("A range of tones must be two pitches from " + Number(MinToneHz) + " to " + Number(MaxToneHz) +
                        " Hz, the lower first.");
    const double Highest = HighestPitch(Settings, Tone);
    if (!(Highest < MaxToneShareOfRate * Tone.SampleRate))
        throw Exception("A tone of " + Number(Highest) + " Hz needs a sample rate above " +
                        Number(std::floor(Highest / MaxToneShareOfRate)) +
                        " Hz; choose a higher sample rate or a lower tone.");
    CheckBandSettings(Settings.Band);
    if (!(Settings.RiseMs >= MinRiseMs && Settings.RiseMs <= MaxRiseMs))
        throw Exception("The rise time must be between " + Number(MinRiseMs) + " and " + Number(MaxRiseMs) + " ms.");
    const double Dot = ShortestToneMs(Sequence);
    if (Dot > 0 && Settings.RiseMs > Dot)
        throw Exception("The rise time of " + Number(Settings.RiseMs) + " ms is longer than the shortest tone at this speed (" +
                        Number(Dot) + " ms); choose a shorter rise time or a slower speed.");
    if (!(Settings.VolumeDbfs >= MinVolumeDbfs && Settings.VolumeDbfs <= MaxVolumeDbfs))
        throw Exception("The volume must be between " + Number(MinVolumeDbfs) + " and " + Number(MaxVolumeDbfs) + " dBFS.");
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
    if (!Fluid().fluid_is_soundfont(SoundFont.c_str()))
        throw Exception("The file \"" + SoundFont.string() + "\" is not a SoundFont.");
}

// The frame at which the sequence ends.
std::int64_t SequenceFrames(const TMorseSequence& Sequence, std::int32_t SampleRate)
{
    return TickFrame(std::max(Sequence.TotalTicks, 0), Sequence.TempoMicroseconds, SampleRate);
}

void CheckWavSize(std::uint64_t MaxFrames)
{
    const std::uint64_t Bytes = MaxFrames * BytesPerFrame;
    if (Bytes > MaxWavDataBytes)
        throw Exception("The audio would take " + Number(double(Bytes) / (1ull << 30)) +
                        " GiB, more than a WAV file can hold (4 GiB). Save it as FLAC instead.");
}

// Cannot write file "<full path>". <the reason>.
[[noreturn]] void ThrowWriteError(const fs::path& Shown, const std::string& Reason)
{
    throw Exception("Cannot write file \"" + Shown.string() + "\"." + (Reason.empty() ? "" : " " + Reason + "."));
}

// What a render needs, found by the checks.
struct TAudioJob {
    int Format = 0;
    std::int32_t SampleRate = 0;
    TToneSettings Tone;
    fs::path SoundFont;
    // The silence before and after the sound, in frames.
    std::int64_t QuietFrames = 0;
    // The frames the render is expected to take, silence included, for its progress.
    std::int64_t ExpectedFrames = 0;
};

TAudioJob PrepareAudio(const fs::path& FileName, int Format, const TMorseSequence& Sequence, std::uint8_t Note,
                       const TAudioSettings& Settings)
{
    if (Format == 0)
        throw EArgumentException("\"" + FileName.string() + "\" is not of a type of audio file written here.");
    TAudioJob Job;
    Job.Format = Format;
    Job.SampleRate = ChosenSampleRate(Job.Format, Settings);
    CheckSampleRate(FileName, Job.Format, Job.SampleRate, Settings.Instrument);
    // The sequence and key must make a MIDI file, which is what the instrument plays.
    BuildMorseMidi(Sequence, Note, Settings.Program);
    std::uint64_t MaxFrames;
    if (Settings.Instrument && (Settings.Band.Any() || Settings.ToneHighHz != 0))
        throw Exception("Band conditions and a pitch per word are for the keyed tone, not the instrument.");
    if (Settings.Instrument) {
        Job.SoundFont = SoundFontPath(Settings);
        CheckSoundFont(Job.SoundFont);
        Job.ExpectedFrames = SequenceFrames(Sequence, Job.SampleRate);
        MaxFrames = std::uint64_t(Job.ExpectedFrames) + std::uint64_t(MaxReleaseSeconds * Job.SampleRate) + TailStepFrames;
    } else {
        Job.Tone = ToneSettings(Note, Settings, Job.SampleRate);
        CheckTone(Sequence, Settings, Job.Tone);
        Job.ExpectedFrames = TToneGenerator(Sequence, Job.Tone).TotalFrames();
        MaxFrames = std::uint64_t(Job.ExpectedFrames);
    }
    Job.QuietFrames = QuietFrames(Sequence, Job.SampleRate);
    Job.ExpectedFrames += 2 * Job.QuietFrames;
    MaxFrames += 2 * std::uint64_t(Job.QuietFrames);
    if ((Job.Format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV)
        CheckWavSize(MaxFrames);
    return Job;
}

// FluidSynth playing the sequence's notes at their exact frames, then the last note's release until silence.
class TInstrumentSource {
public:
    TInstrumentSource(const TMorseSequence& Sequence, std::uint8_t Note, std::uint8_t Program, const TAudioJob& Job,
                      TFluidLogCapture& Log)
        : FSequence(Sequence), FNote(Note), FRate(Job.SampleRate), FRenderer(Job.SampleRate, Job.SoundFont, Program, Log),
          FSequenceEnd(SequenceFrames(Sequence, Job.SampleRate)),
          FEndLimit(FSequenceEnd + static_cast<std::int64_t>(MaxReleaseSeconds * Job.SampleRate))
    {
        if (!Sequence.Notes.empty())
            FEndLimit = std::max(FEndLimit, NextEdge() + static_cast<std::int64_t>(MaxReleaseSeconds * Job.SampleRate));
    }

    std::size_t Render(std::int16_t* Out, std::size_t Frames)
    {
        std::size_t Done = 0;
        while (Done < Frames) {
            for (; FNextNote < FSequence.Notes.size() && FPos >= NextEdge(); FOn = !FOn) {
                if (FOn) {
                    Fluid().fluid_synth_noteoff(FRenderer.Synth(), 0, FNote);
                    ++FNextNote;
                } else {
                    Fluid().fluid_synth_noteon(FRenderer.Synth(), 0, FNote, MorseVelocity);
                }
            }
            std::int64_t Until;
            if (FNextNote < FSequence.Notes.size()) {
                Until = NextEdge();
            } else {
                if (FPos >= FEndLimit ||
                    (FPos >= FSequenceEnd && Fluid().fluid_synth_get_active_voice_count(FRenderer.Synth()) == 0))
                    break;
                Until = std::min(FPos + TailStepFrames, FEndLimit);
            }
            const auto Chunk = static_cast<std::size_t>(std::min<std::int64_t>(Until - FPos, std::int64_t(Frames - Done)));
            FRenderer.Render(Out + Done, Chunk);
            Done += Chunk;
            FPos += static_cast<std::int64_t>(Chunk);
        }
        return Done;
    }

private:
    // The frame of the next note's start, or of the sounding note's end.
    std::int64_t NextEdge() const
    {
        const TMorseNote& Note = FSequence.Notes[FNextNote];
        const std::int64_t Tick = std::max(Note.StartTick, 0) + (FOn ? std::max(Note.DurationTicks, 0) : 0);
        return TickFrame(Tick, FSequence.TempoMicroseconds, FRate);
    }

    const TMorseSequence& FSequence;
    std::uint8_t FNote;
    std::int32_t FRate;
    TFluidRenderer FRenderer;
    std::int64_t FSequenceEnd, FEndLimit;
    std::int64_t FPos = 0;
    std::size_t FNextNote = 0;
    bool FOn = false;
};

// The blocks that Next gives, until it gives none, with the silence before and after them.
template <typename TNext>
class TQuietEnds {
public:
    TQuietEnds(TNext& Next, std::int64_t QuietFrames) : FNext(Next), FLeadIn(QuietFrames), FTail(QuietFrames) {}

    std::size_t Render(std::int16_t* Out, std::size_t Frames)
    {
        std::size_t Done = Silence(FLeadIn, Out, Frames);
        while (Done < Frames && !FSourceDone) {
            const std::size_t Rendered = FNext(Out + Done, Frames - Done);
            FSourceDone = Rendered == 0;
            Done += Rendered;
        }
        return Done + Silence(FTail, Out + Done, Frames - Done);
    }

private:
    // Writes up to Frames zeros of the Left still due, and counts them off.
    static std::size_t Silence(std::int64_t& Left, std::int16_t* Out, std::size_t Frames)
    {
        const auto Count = static_cast<std::size_t>(std::min<std::int64_t>(Left, std::int64_t(Frames)));
        std::fill_n(Out, Count, std::int16_t{0});
        Left -= std::int64_t(Count);
        return Count;
    }

    TNext& FNext;
    std::int64_t FLeadIn, FTail;
    bool FSourceDone = false;
};

// The pitch of each note when each word has its own, else nothing.
std::vector<double> NotePitches(const TMorseSequence& Sequence, const TAudioSettings& Settings)
{
    return Settings.ToneHighHz != 0 ? WordPitches(Sequence, Settings.ToneHz, Settings.ToneHighHz, Settings.Seed)
                                    : std::vector<double>{};
}

// A sample of the band's sound, which stays within full scale by its construction; rounded half away from
// zero without a library call, as this runs for every sample of hours of audio.
std::int16_t BandSample(float Value)
{
    const float Scaled = std::clamp(Value * 32767.0f, -32767.0f, 32767.0f);
    return static_cast<std::int16_t>(Scaled + (Scaled >= 0 ? 0.5f : -0.5f));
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

// Writes the blocks that Next gives, until it gives none, and the silence around them into Fd, reporting
// progress. Shape, when given, then changes each block in place, the silence too (the band's noise plays
// from the first sample to the last).
template <typename TNext>
void WriteAudio(int Fd, const fs::path& Shown, const TAudioJob& Job, const TAudioProgress& Progress, TNext&& Next,
                const std::function<void(std::int16_t*, std::size_t)>& Shape = {})
{
    std::vector<std::int16_t> Block(BlockFrames);
    TQuietEnds<std::remove_reference_t<TNext>> Padded(Next, Job.QuietFrames);
    try {
        TSndFileWriter Writer(Fd, Job.Format, Job.SampleRate);
        std::uint64_t Blocks = 0, Written = 0;
        while (const std::size_t Frames = Padded.Render(Block.data(), Block.size())) {
            if (Shape)
                Shape(Block.data(), Frames);
            Writer.Write(Block.data(), Frames);
            Written += Frames;
            if (++Blocks % ReportEveryBlocks == 0 && Progress &&
                !Progress(std::min(1.0, double(Written) / double(std::max<std::int64_t>(Job.ExpectedFrames, 1)))))
                throw EAudioStopped("Rendering stopped; \"" + Shown.string() + "\" was not written.");
        }
        Writer.Close();
    } catch (const EAudioStopped&) {
        throw;
    } catch (const Exception& Error) {
        ThrowWriteError(Shown, WriteFailureReason(Fd, Error.what()));
    }
    if (Progress)
        Progress(1.0);
}

} // namespace

std::int64_t QuietFrames(const TMorseSequence& Sequence, std::int32_t SampleRate)
{
    return std::max(TickFrame(std::max(Sequence.WordGapTicks, 0), Sequence.TempoMicroseconds, SampleRate),
                    MinQuietMs * SampleRate / 1000);
}

std::vector<std::string> AudioFileExtensions()
{
    return SndFileExtensions();
}

int AudioFileFormat(const std::string& Extension)
{
    return SndFileFormat(Extension);
}

std::pair<std::int32_t, std::int32_t> AudioSampleRateRange(bool Instrument)
{
    if (!Instrument)
        return {LowestSampleRate, HighestSampleRate};
    double Min, Max;
    FluidSampleRateRange(Min, Max);
    return {std::max(LowestSampleRate, static_cast<std::int32_t>(std::ceil(Min))),
            std::min(HighestSampleRate, static_cast<std::int32_t>(std::floor(Max)))};
}

const std::vector<std::int32_t>& OpusSampleRates()
{
    static const std::vector<std::int32_t> Rates = {8000, 12000, 16000, 24000, 48000};
    return Rates;
}

void CheckMorseAudio(const fs::path& FileName, int Format, const TMorseSequence& Sequence, std::uint8_t Note,
                     const TAudioSettings& Settings)
{
    PrepareAudio(FileName, Format, Sequence, Note, Settings);
}

void WriteMorseAudio(int Fd, const fs::path& FileName, int Format, const TMorseSequence& Sequence, std::uint8_t Note,
                     const TAudioSettings& Settings, const TAudioProgress& Progress)
{
    const TAudioJob Job = PrepareAudio(FileName, Format, Sequence, Note, Settings);
    const fs::path Shown = FullPath(FileName);
    if (Settings.Instrument) {
        TFluidLogCapture Log;
        TInstrumentSource Source(Sequence, Note, Settings.Program, Job, Log);
        WriteAudio(Fd, Shown, Job, Progress,
                   [&Source](std::int16_t* Out, std::size_t Frames) { return Source.Render(Out, Frames); });
    } else {
        TToneGenerator Generator(Sequence, Job.Tone, NotePitches(Sequence, Settings));
        if (!Settings.Band.Any()) {
            WriteAudio(Fd, Shown, Job, Progress,
                       [&Generator](std::int16_t* Out, std::size_t Frames) { return Generator.Render(Out, Frames); });
            return;
        }
        const double Amplitude = std::pow(10.0, Settings.VolumeDbfs / 20);
        TBandConditions Band(Settings.Band, Amplitude, Amplitude, Settings.RiseMs, Job.SampleRate, Settings.Seed);
        std::vector<float> Mixed(BlockFrames);
        WriteAudio(
            Fd, Shown, Job, Progress,
            [&Generator](std::int16_t* Out, std::size_t Frames) { return Generator.Render(Out, Frames); },
            [&](std::int16_t* Out, std::size_t Frames) {
                for (std::size_t I = 0; I < Frames; ++I)
                    Mixed[I] = Out[I] * (1.0f / 32767.0f);
                Band.Process(Mixed.data(), Frames);
                for (std::size_t I = 0; I < Frames; ++I)
                    Out[I] = BandSample(Mixed[I]);
            });
    }
}

TLiveSound LiveSound(const TMorseSequence& Sequence, std::uint8_t Note, const TAudioSettings& Settings)
{
    TLiveSound Sound;
    Sound.Tone = ToneSettings(Note, Settings, LiveToneRate);
    CheckTone(Sequence, Settings, Sound.Tone);
    Sound.Tone.FrequencyHz = Settings.ToneHz;
    Sound.Band = Settings.Band;
    Sound.Seed = Settings.Seed;
    Sound.NotePitches = NotePitches(Sequence, Settings);
    return Sound;
}

void SaveMorseAudio(const fs::path& FileName, int Format, const TMorseSequence& Sequence, std::uint8_t Note,
                    const TAudioSettings& Settings, const TAudioProgress& Progress)
{
    SaveFileThrough(FileName, [&](int Fd) { WriteMorseAudio(Fd, FileName, Format, Sequence, Note, Settings, Progress); });
}

} // namespace vossik
