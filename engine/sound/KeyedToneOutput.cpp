// The built-in output: note on and off become key events that the audio stream sounds at their exact frame.
#include "KeyedToneOutput.h"

#include "FluidSynthLibrary.h"
#include "LiveKeying.h"
#include "MidiOutputBackends.h"
#include "PulsePlayback.h"
#include "RealTimeClass.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace vossik {
namespace {

constexpr std::int32_t StreamRate = LiveToneRate;
// From the time a note is due to the time it is heard, through the sound server: its buffer
// (TPulsePlayback::BufferMs; the server keeps the stream that far ahead of the sound, never more)
// and 10 ms for the player to wake late, so no event arrives after its frame has been rendered.
// A server that keeps more (PipeWire's graph adds its cycle) moves the sound later by itself.
// The window shows each element this long after its deadline, when it is heard.
constexpr std::int64_t ServerDelayNs = 50'000'000;
// Through FluidSynth's drivers (JACK, ALSA): periods of 1024 frames (21 ms), four to the
// driver's buffer (85 ms, which callbacks run ahead of the sound by); with smaller ones the
// stream broke up now and then. Their buffers' own latency is not reported, so the driver's
// buffer stands in for it, and the delay leaves room for a server behind the device.
constexpr int PeriodFrames = 1024, Periods = 4;
constexpr std::int64_t DriverBufferNs = std::int64_t{PeriodFrames} * Periods * 1'000'000'000 / StreamRate;
constexpr std::int64_t DriverDelayNs = 150'000'000;
// Close waits for the last events and ramps to be rendered for as long as the stream moves,
// but gives up on a stream that has rendered nothing for StalledLimit, and in any case after
// RenderLimit; then it waits until the last sound has been heard, for at most HeardLimit.
constexpr auto StalledLimit = std::chrono::milliseconds(200);
constexpr auto RenderLimit = std::chrono::seconds(3);
constexpr std::int64_t HeardLimitNs = 500'000'000;

int RenderCallback(void* Data, int Frames, int, float*[], int Outputs, float* Out[])
{
    if (Outputs < 1 || Frames <= 0)
        return FLUID_OK;
    const std::int64_t Now = MonotonicNs();
    static_cast<TLiveKeying*>(Data)->Render(Out[0], static_cast<std::size_t>(Frames), Now, Now + DriverBufferNs);
    for (int I = 1; I < Outputs; ++I)
        std::memcpy(Out[I], Out[0], sizeof(float) * static_cast<std::size_t>(Frames));
    return FLUID_OK;
}

class TKeyedToneOutput : public TDescribedMidiOutput {
public:
    TKeyedToneOutput(const TLiveSound& Sound, std::string AudioDriver) : FSound(Sound), FAudioDriver(std::move(AudioDriver))
    {
        FSound.Tone.SampleRate = StreamRate;
    }
    ~TKeyedToneOutput() override { Close(); }

    std::uint32_t Open() override
    {
        std::string ServerError;
        FNotesPlayed = 0;
        if (FAudioDriver.empty() || FAudioDriver == "pulseaudio") {
            MakeKeying(ServerDelayNs);
            if ((FPulse = TPulsePlayback::Open(*FKeying, StreamRate, ServerError)))
                return 0;
            if (!FAudioDriver.empty())
                return Failed("The built-in output could not play through the sound server: " + ServerError);
        }
        if (const TFluidSynthLoad& Load = FluidSynth(); !Load.Library)
            return Fail(meSynth, Load.Error);
        FSettings = NewAudioSettings(FAudioDriver);
        if (!FSettings)
            return Failed("The built-in output could not start" + FluidErrorDetail());
        Fluid().fluid_settings_setnum(FSettings.get(), "synth.sample-rate", StreamRate);
        Fluid().fluid_settings_setint(FSettings.get(), "audio.period-size", PeriodFrames);
        Fluid().fluid_settings_setint(FSettings.get(), "audio.periods", Periods);
        MakeKeying(DriverDelayNs);
        // FluidSynth runs the callback on its audio thread, in the real-time class where the
        // system allows it (its setting audio.realtime-prio). The threads a sound server's client
        // library starts to carry the stream inherit the class from this one while the driver
        // starts, so that a busy machine cannot starve them and break the sound.
        {
            const TRealTimeClass Inherited;
            FDriver.reset(Fluid().new_fluid_audio_driver2(FSettings.get(), RenderCallback, FKeying.get()));
        }
        if (!FDriver)
            return Failed("The built-in output could not play through the audio output" + FluidErrorDetail() +
                          (ServerError.empty() ? "" : "; no sound server either: " + ServerError));
        return 0;
    }

    std::uint32_t SendShort(std::uint32_t Message) override { return SendShortAt(Message, MonotonicNs()); }

    // Each key event keeps the time it was meant for, so the tone's rhythm does not depend on
    // how punctually the sending thread woke. No time lies in the future: the stream takes
    // events in order, and one sent later must never wait behind it.
    std::uint32_t SendShortAt(std::uint32_t Message, std::int64_t DueNs) override
    {
        const int Type = Message & 0xF0;
        const auto Key = static_cast<std::uint8_t>((Message >> 8) & 0x7F);
        const int Data2 = (Message >> 16) & 0x7F;
        const std::int64_t At = std::min(DueNs, MonotonicNs());
        bool Taken = true;
        switch (Type) {
        case 0x90: Taken = Data2 > 0 ? FKeying->KeyDown(Key, At, NextPitch()) : FKeying->KeyUp(Key, At); break;
        case 0x80: Taken = FKeying->KeyUp(Key, At); break;
        // All Sound Off and All Notes Off silence at once; other controllers and the instrument mean nothing to a tone.
        case 0xB0:
            if (Key == 120 || Key == 123)
                FKeying->Silence();
            break;
        case 0xC0: break;
        default:
            return Fail(meSynth, "The built-in output does not play the MIDI message " + std::to_string(Message) + ".");
        }
        // A stream the server refused or lost takes nothing more.
        if (Taken && !(FPulse && FPulse->Failed()))
            return 0;
        return Fail(meAudio, "The built-in output stopped playing: the audio output no longer takes sound. Check the "
                             "sound device or sound server.");
    }

    std::int64_t HeardAfterNs() const override { return FKeying ? FKeying->Delay() : 0; }

    // Through a sound server the sound its stream still holds fades out at once; through a driver,
    // a tone that sounds ends with its ramp.
    void Interrupt() override
    {
        if (!FPulse && !FDriver)
            return;
        FKeying->Silence();
        if (FPulse)
            FPulse->Hush(RiseFrames(FSound.Tone));
    }

    // A tone that sounds stops at once, with its ramp; a play that ended keeps its last tone whole.
    void Reset() override
    {
        if (FPulse || FDriver)
            FKeying->Silence();
    }

    // Every tone ends with its ramp: the keys are lifted, the ramps rendered and heard, and only
    // then does the stream go, which stops calling into the tones.
    void Close() override
    {
        if ((FPulse || FDriver) && FKeying->AllKeysUp(MonotonicNs())) {
            using Clock = std::chrono::steady_clock;
            const auto Limit = Clock::now() + RenderLimit;
            auto Moved = Clock::now();
            for (std::int64_t Heard = FKeying->HeardUntilNs(); !FKeying->Silent();) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const auto Now = Clock::now();
                if (const std::int64_t Rendered = FKeying->HeardUntilNs(); Rendered != Heard)
                    Heard = Rendered, Moved = Now;
                if (Now - Moved > StalledLimit || Now > Limit)
                    break;
            }
            const std::int64_t Wait = std::clamp<std::int64_t>(FKeying->HeardUntilNs() - MonotonicNs(), 0, HeardLimitNs);
            std::this_thread::sleep_for(std::chrono::nanoseconds(Wait));
        }
        FPulse.reset();
        FDriver.reset();
        FKeying.reset();
        FSettings.reset();
    }

private:
    // The keying for a stream heard DelayNs after each event is due, on the band when there is one.
    void MakeKeying(std::int64_t DelayNs)
    {
        FKeying = std::make_unique<TLiveKeying>(FSound.Tone, DelayNs);
        if (FSound.Band.Any())
            FKeying->SetBandConditions(FSound.Band, FSound.Seed);
    }

    // The pitch of the note going down now: the next of the notes' own, or 0 for the tone's.
    double NextPitch()
    {
        const std::vector<double>& Pitches = FSound.NotePitches;
        return Pitches.empty() ? 0 : Pitches[FNotesPlayed++ % Pitches.size()];
    }

    // Releases what was set up and keeps "Reason. Advice" as the code's text.
    std::uint32_t Failed(const std::string& Reason)
    {
        Close();
        return Fail(meAudio, Reason + ". Check that a sound device or sound server is available, or connect a MIDI synthesizer.");
    }

    TLiveSound FSound;
    std::string FAudioDriver;
    std::size_t FNotesPlayed = 0;
    std::unique_ptr<TLiveKeying> FKeying;
    std::unique_ptr<TPulsePlayback> FPulse;
    TFluidSettings FSettings;
    std::unique_ptr<fluid_audio_driver_t, TFluidDeleter> FDriver;
};

} // namespace

void PrepareKeyedToneOutput()
{
    KeepPulseConnection();
}

std::unique_ptr<TMidiOutput> CreateKeyedToneOutput(const TLiveSound& Sound, const std::string& AudioDriver)
{
    return std::make_unique<TKeyedToneOutput>(Sound, AudioDriver);
}

} // namespace vossik
