// The built-in output: note on and off become key events that the audio callback sounds at their exact frame.
#include "KeyedToneOutput.h"

#include "FluidSynthLibrary.h"
#include "LiveKeying.h"
#include "MidiOutputBackends.h"
#include "RealTimeClass.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace vossik {
namespace {

// The rate most sound servers and devices run at, so nothing resamples the tone.
constexpr std::int32_t StreamRate = 48000;
// Periods of 1024 frames (21 ms), four to the driver's buffer: with smaller ones the stream broke
// up now and then, even on an idle machine. Keying stays exact whatever the period, since every
// event is placed at its own frame.
constexpr int PeriodFrames = 1024, Periods = 4;
// From the time a note is due to the frame it sounds at: the driver's buffer (85 ms, which
// callbacks run ahead of the sound by) and room for the player to wake late, so no event
// arrives after its frame has been rendered.
constexpr std::int64_t LatencyFrames = StreamRate * 150 / 1000;
// Close waits for the last events and ramps to be rendered for as long as the stream moves
// (a latency grown by a stream that broke up can be long), but gives up on a stream that has
// rendered nothing for StalledLimit, and in any case after RenderLimit; then it lets the last
// sound leave the driver's and the server's buffers before the stream goes.
constexpr auto StalledLimit = std::chrono::milliseconds(200);
constexpr auto RenderLimit = std::chrono::seconds(3);
constexpr auto BufferedTail = std::chrono::milliseconds(150);

int RenderCallback(void* Data, int Frames, int, float*[], int Outputs, float* Out[])
{
    if (Outputs < 1 || Frames <= 0)
        return FLUID_OK;
    static_cast<TLiveKeying*>(Data)->Render(Out[0], static_cast<std::size_t>(Frames), MonotonicNs());
    for (int I = 1; I < Outputs; ++I)
        std::memcpy(Out[I], Out[0], sizeof(float) * static_cast<std::size_t>(Frames));
    return FLUID_OK;
}

class TKeyedToneOutput : public TDescribedMidiOutput {
public:
    explicit TKeyedToneOutput(std::string AudioDriver) : FAudioDriver(std::move(AudioDriver)) {}
    ~TKeyedToneOutput() override { Close(); }

    std::uint32_t Open() override
    {
        if (const TFluidSynthLoad& Load = FluidSynth(); !Load.Library)
            return Fail(meSynth, Load.Error);
        FSettings = NewAudioSettings(FAudioDriver);
        if (!FSettings)
            return Failed("The built-in output could not start");
        Fluid().fluid_settings_setnum(FSettings.get(), "synth.sample-rate", StreamRate);
        Fluid().fluid_settings_setint(FSettings.get(), "audio.period-size", PeriodFrames);
        Fluid().fluid_settings_setint(FSettings.get(), "audio.periods", Periods);
        TToneSettings Tone;
        Tone.SampleRate = StreamRate;
        FKeying = std::make_unique<TLiveKeying>(Tone, LatencyFrames);
        // FluidSynth runs the callback on its audio thread, in the real-time class where the
        // system allows it (its setting audio.realtime-prio). The threads a sound server's client
        // library starts to carry the stream inherit the class from this one while the driver
        // starts, so that a busy machine cannot starve them and break the sound.
        {
            const TRealTimeClass Inherited;
            FDriver.reset(Fluid().new_fluid_audio_driver2(FSettings.get(), RenderCallback, FKeying.get()));
        }
        if (!FDriver)
            return Failed("The built-in output could not play through the audio output");
        return 0;
    }

    std::uint32_t SendShort(std::uint32_t Message) override { return SendShortAt(Message, MonotonicNs()); }

    // Each key event keeps the time it was meant for, so the tone's rhythm does not depend on
    // how punctually the sending thread woke. No time lies in the future: the stream takes
    // events in order, and one sent later (Stop's keys up) must never wait behind it.
    std::uint32_t SendShortAt(std::uint32_t Message, std::int64_t DueNs) override
    {
        const int Type = Message & 0xF0;
        const auto Key = static_cast<std::uint8_t>((Message >> 8) & 0x7F);
        const int Data2 = (Message >> 16) & 0x7F;
        const std::int64_t At = std::min(DueNs, MonotonicNs());
        bool Taken = true;
        switch (Type) {
        case 0x90: Taken = Data2 > 0 ? FKeying->KeyDown(Key, At) : FKeying->KeyUp(Key, At); break;
        case 0x80: Taken = FKeying->KeyUp(Key, At); break;
        // All Sound Off and All Notes Off; other controllers and the instrument mean nothing to a tone.
        case 0xB0: Taken = Key == 120 || Key == 123 ? FKeying->AllKeysUp(At) : true; break;
        case 0xC0: break;
        default:
            return Fail(meSynth, "The built-in output does not play the MIDI message " + std::to_string(Message) + ".");
        }
        if (Taken)
            return 0;
        return Fail(meAudio, "The built-in output stopped playing: the audio output no longer takes sound. Check the "
                             "sound device or sound server.");
    }

    void Reset() override
    {
        if (FDriver)
            FKeying->AllKeysUp(MonotonicNs());
    }

    // Every tone ends with its ramp: the keys are lifted, the ramps rendered and played out,
    // and only then does the audio driver go, which stops calling into the tones.
    void Close() override
    {
        if (FDriver && FKeying->AllKeysUp(MonotonicNs())) {
            using Clock = std::chrono::steady_clock;
            const auto Limit = Clock::now() + RenderLimit;
            auto Moved = Clock::now();
            for (std::uint64_t Buffers = FKeying->Buffers(); !FKeying->Silent();) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const auto Now = Clock::now();
                if (const std::uint64_t Rendered = FKeying->Buffers(); Rendered != Buffers)
                    Buffers = Rendered, Moved = Now;
                if (Now - Moved > StalledLimit || Now > Limit)
                    break;
            }
            std::this_thread::sleep_for(BufferedTail);
        }
        FDriver.reset();
        FKeying.reset();
        FSettings.reset();
    }

private:
    // Releases what was set up and keeps "Reason (FluidSynth's error). Advice" as the code's text.
    std::uint32_t Failed(std::string Reason)
    {
        Reason += FluidErrorDetail();
        Close();
        return Fail(meAudio, Reason + ". Check that a sound device or sound server is available, or connect a MIDI synthesizer.");
    }

    std::string FAudioDriver;
    TFluidSettings FSettings;
    std::unique_ptr<TLiveKeying> FKeying;
    std::unique_ptr<fluid_audio_driver_t, TFluidDeleter> FDriver;
};

} // namespace

std::unique_ptr<TMidiOutput> CreateKeyedToneOutput(const std::string& AudioDriver)
{
    return std::make_unique<TKeyedToneOutput>(AudioDriver);
}

} // namespace vossik
