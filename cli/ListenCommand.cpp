// vossik-cli's Morse from sound: files through the engine's file listener, the live input through
// PulseAudio's simple API (which PipeWire serves too), both printed as the text decoder prints.
#include "ListenCommand.h"

#include "CliStatus.h"
#include "OutputFiles.h"
#include "PulseLibrary.h"
#include "SoundFileListener.h"
#include "TextDecoding.h"

#include <memory>
#include <ostream>
#include <vector>

namespace vossik {

namespace {

// The live input's rate: twice the highest pitch read (1500 Hz) with room to spare, and cheap to decode.
constexpr std::uint32_t LiveRate = 8000;
// Samples per read: 50 ms, so a stop signal ends listening at once and letters leave without delay.
constexpr std::size_t LiveBlock = LiveRate / 20;

// --pitch's range: the tones people key, from a low beat note to the top of a receiver's audio.
constexpr double MinPitchHz = 100.0, MaxPitchHz = 4000.0;

TListenSettings SettingsOf(const TCliOptions& Options)
{
    if (Options.PitchHz && !(*Options.PitchHz >= MinPitchHz && *Options.PitchHz <= MaxPitchHz))
        throw Exception("--pitch must be between 100 and 4000 Hz.");
    return {.PitchHz = Options.PitchHz.value_or(0.0), .Alphabet = Options.Alphabet};
}

void ReportUnknown(const std::vector<THeardUnknown>& Unknown, std::ostream& Err)
{
    for (const THeardUnknown& Code : Unknown)
        Err << HeardUnknownMessage(Code) << '\n';
}

struct TPulseCloser {
    void operator()(pa_simple* Stream) const { PulseSimpleLibrary()->pa_simple_free(Stream); }
};

} // namespace

bool IsAudioInput(const TCliOptions& Options)
{
    if (Options.InputFile.empty() || Options.InputFile == "-")
        return false;
    return IsSoundFile(Options.InputFile) || OutputTypeOf(Options.InputFile).Kind == TOutputKind::okAudio;
}

int RunDecodeAudio(const TCliOptions& Options, std::ostream& Out, std::ostream& Err)
{
    const THeardMorse Heard = ListenToSoundFile(Options.InputFile, SettingsOf(Options));
    if (Heard.Text.empty())
        throw Exception("No Morse code was heard in \"" + FullPath(Options.InputFile).string() + "\".");
    WriteStandardOutput(Out, EncodeUtf8(Heard.Text) + '\n');
    ReportUnknown(Heard.Unknown, Err);
    return Heard.Unknown.empty() ? ExitOk : ExitFailure;
}

int RunListen(const TCliOptions& Options, std::ostream& Out, std::ostream& Err)
{
    const TStopSignals Signals;
    const pa_sample_spec Spec{PA_SAMPLE_FLOAT32NE, LiveRate, 1};
    // Small fragments: the server hands over audio every 50 ms instead of in its default seconds.
    pa_buffer_attr Buffer{};
    Buffer.maxlength = static_cast<std::uint32_t>(-1);
    Buffer.fragsize = static_cast<std::uint32_t>(LiveBlock * sizeof(float));
    if (!PulseLibrary() || !PulseSimpleLibrary())
        throw Exception("Cannot open the default audio input: PulseAudio's client library (libpulse0) is not installed.");
    const TPulseSimpleLibrary& Simple = *PulseSimpleLibrary();
    const auto Reason = [](int Error) { return std::string(PulseLibrary()->pa_strerror(Error)); };
    int Error = 0;
    const std::unique_ptr<pa_simple, TPulseCloser> Stream(
        Simple.pa_simple_new(nullptr, "vossik-cli", PA_STREAM_RECORD, nullptr, "Morse", &Spec, nullptr, &Buffer, &Error));
    if (!Stream)
        throw Exception("Cannot open the default audio input: " + Reason(Error) + ".");
    TListenSettings Settings = SettingsOf(Options);
    Settings.Live = true;
    TMorseListener Listener(double(LiveRate), Settings);
    std::vector<float> Block(LiveBlock);
    const auto Print = [&] {
        Out << EncodeUtf8(Listener.TakeText());
        Out.flush();
        ReportUnknown(Listener.TakeUnknown(), Err);
    };
    while (!Signals.Caught()) {
        if (Simple.pa_simple_read(Stream.get(), Block.data(), Block.size() * sizeof(float), &Error) < 0)
            throw Exception("Cannot read the default audio input: " + Reason(Error) + ".");
        Listener.Feed(Block.data(), Block.size());
        Print();
        if (!Out)
            throw Exception("Cannot write to the standard output.");
    }
    Listener.Finish();
    Print();
    Out << '\n';
    Out.flush();
    return ExitSignalBase + Signals.Caught();
}

} // namespace vossik
