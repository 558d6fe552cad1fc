// The built-in synthesizer: FluidSynth in-process with the system's General MIDI SoundFont.
#include "FluidSynthLibrary.h"
#include "BuiltinSynthOutput.h"
#include "InstrumentGain.h"
#include "MidiOutputBackends.h"

namespace vossik {
namespace {

// Plays short MIDI messages through a FluidSynth synthesizer inside this process. Open builds the
// chain in order of dependence: settings, synthesizer, SoundFont, then the audio driver that pulls
// sound from the synthesizer. SendShort and Reset act on that synthesizer, and SendShort needs an
// Open that succeeded. Close takes the chain down from the driver back, and also serves the
// destructor and any step of Open that fails after the library is loaded.
class TBuiltinSynthOutput : public TDescribedMidiOutput {
public:
    TBuiltinSynthOutput(std::string AudioDriver, std::filesystem::path AudioFile)
        : FAudioDriver(std::move(AudioDriver)), FAudioFile(std::move(AudioFile))
    {
    }
    ~TBuiltinSynthOutput() override { Close(); }

    std::uint32_t Open() override
    {
        // Nothing has been built yet in this call, so the loader's own error is reported without
        // the clean-up in Failed.
        if (const TFluidSynthLoad& Load = FluidSynth(); !Load.Library)
            return Fail(meSynth, Load.Error);
        FSettings = NewAudioSettings(FAudioDriver);
        if (!FSettings)
            return Failed(meSynth, "The built-in synthesizer could not start");
        if (!FAudioFile.empty())
            Fluid().fluid_settings_setstr(FSettings.get(), "audio.file.name", FAudioFile.c_str());
        // The synthesizer takes its gain from the settings when it is created, so this must come
        // before the next line. The offline renderer uses the same InstrumentGain.
        Fluid().fluid_settings_setnum(FSettings.get(), "synth.gain", InstrumentGain);
        FSynth.reset(Fluid().new_fluid_synth(FSettings.get()));
        if (!FSynth)
            return Failed(meSynth, "The built-in synthesizer could not start");
        // The final 1 makes the channels look up their programs again in the newly loaded
        // SoundFont.
        if (Fluid().fluid_synth_sfload(FSynth.get(), BuiltinSoundFontPath, 1) == FLUID_FAILED)
            return Failed(meSoundFont, std::string("The built-in synthesizer could not load the General MIDI SoundFont ") + BuiltinSoundFontPath,
                          "Install the package timgm6mb-soundfont, or connect a MIDI synthesizer.");
        // Created last because the driver starts pulling sound from the synthesizer at once, on
        // its own thread.
        FDriver.reset(Fluid().new_fluid_audio_driver(FSettings.get(), FSynth.get()));
        if (!FDriver)
            return Failed(meAudio, "The built-in synthesizer could not play through the audio output",
                          "Check that a sound device or sound server is available, or connect a MIDI synthesizer.");
        return 0;
    }

    std::uint32_t SendShort(std::uint32_t Message) override
    {
        // The status is the lowest byte and the data bytes follow it: 0x643C91 is type 0x90 on
        // channel 1 (counted from 0), with note 0x3C = 60 and velocity 0x64 = 100.
        const int Type = Message & 0xF0, Channel = Message & 0x0F;
        const int Data1 = (Message >> 8) & 0x7F, Data2 = (Message >> 16) & 0x7F;
        int Result = FLUID_OK;
        switch (Type) {
        case 0x90: Result = Fluid().fluid_synth_noteon(FSynth.get(), Channel, Data1, Data2); break;
        // A note off for a voice that has already died away is no error.
        case 0x80: Fluid().fluid_synth_noteoff(FSynth.get(), Channel, Data1); break;
        case 0xB0: Result = Fluid().fluid_synth_cc(FSynth.get(), Channel, Data1, Data2); break;
        case 0xC0: Result = Fluid().fluid_synth_program_change(FSynth.get(), Channel, Data1); break;
        // Other types, such as pitch bend (0xE0), are refused by name instead of being dropped
        // silently.
        default:
            return Fail(meSynth, "The built-in synthesizer does not play the MIDI message " + std::to_string(Message) + ".");
        }
        if (Result == FLUID_OK)
            return 0;
        return Fail(meSynth, "The built-in synthesizer rejected the MIDI message " + std::to_string(Message) + ".");
    }

    void Reset() override
    {
        // Channel -1 means all channels. Before Open or after Close there is no synthesizer, and
        // this does nothing.
        if (FSynth)
            Fluid().fluid_synth_all_notes_off(FSynth.get(), -1);
    }

    // The audio driver goes first: it calls into the synthesizer until it is deleted.
    void Close() override
    {
        FDriver.reset();
        FSynth.reset();
        FSettings.reset();
    }

private:
    // Releases what was set up and keeps "Reason (FluidSynth's error). Advice" as the code's text.
    std::uint32_t Failed(std::uint32_t Code, std::string Reason, const std::string& Advice = {})
    {
        // The detail is added before Close, which goes back into FluidSynth to release the
        // objects.
        Reason += FluidErrorDetail();
        Close();
        return Fail(Code, Reason + "." + (Advice.empty() ? "" : " " + Advice));
    }

    std::string FAudioDriver;
    std::filesystem::path FAudioFile;
    // Members are destroyed in reverse order of declaration, so this order matches Close: driver,
    // synthesizer, settings.
    TFluidSettings FSettings;
    std::unique_ptr<fluid_synth_t, TFluidDeleter> FSynth;
    std::unique_ptr<fluid_audio_driver_t, TFluidDeleter> FDriver;
};

} // namespace

std::unique_ptr<TMidiOutput> CreateBuiltinSynthOutput(const std::string& AudioDriver, const std::filesystem::path& AudioFile)
{
    return std::make_unique<TBuiltinSynthOutput>(AudioDriver, AudioFile);
}

} // namespace vossik
