// FluidSynth rendering offline for audio files: its settings, synthesizer and log.
#include "FluidFileRenderer.h"

#include "EngineError.h"
#include "InstrumentGain.h"

#include <algorithm>
#include <cmath>

namespace vossik {

namespace {

// Renders notes to 16-bit samples without an audio device and turns FluidSynth's log into reasons
// for exceptions. While a TFluidLogCapture lives, its callback stores the latest error or warning
// in this variable, one per thread, and Take empties it. TFluidRenderer calls Fluid() without
// checking that the library is open; the capture it asks for has already seen to that, so the
// capture must be made first.
thread_local std::string LastFluidMessage;

void KeepFluidMessage(int, const char* Message, void*)
{
    LastFluidMessage = Message;
}

// GLib's messages say nothing a user could act on; the failure they come with carries its own message.
void DropGLibMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

} // namespace

const TFluidSynthLibrary& LoadedFluid()
{
    if (const TFluidSynthLoad& Load = FluidSynth(); !Load.Library)
        throw Exception(Load.Error);
    return Fluid();
}

TFluidLogCapture::TFluidLogCapture()
{
    // Comes first because it can throw: no handler has been replaced yet, and the destructor would
    // not run to put one back.
    const TFluidSynthLibrary& Library = LoadedFluid();
    FPreviousGLib = g_log_set_default_handler(DropGLibMessage, nullptr);
    // Lower levels are more severe, so errors and warnings are kept, while a null function
    // silences the rest.
    for (int Level = 0; Level < LAST_LOG_LEVEL; ++Level)
        FPrevious[Level] = Library.fluid_set_log_function(Level, Level <= FLUID_WARN ? KeepFluidMessage : nullptr, nullptr);
    // Drops a message left on this thread by an earlier capture, which would otherwise pass for
    // the reason of a new failure.
    LastFluidMessage.clear();
}

TFluidLogCapture::~TFluidLogCapture()
{
    // Captures that overlap must end in reverse order, or one would reinstall the handlers of
    // another that has gone.
    for (int Level = 0; Level < LAST_LOG_LEVEL; ++Level)
        Fluid().fluid_set_log_function(Level, FPrevious[Level], nullptr);
    g_log_set_default_handler(FPreviousGLib, nullptr);
}

std::string TFluidLogCapture::Take()
{
    std::string Message = std::move(LastFluidMessage);
    // A moved-from string has no guaranteed content, so it is emptied explicitly.
    LastFluidMessage.clear();
    while (!Message.empty() && (Message.back() == '.' || Message.back() == ' '))
        Message.pop_back();
    return Message;
}

TFluidRenderer::TFluidRenderer(std::int32_t SampleRate, const std::filesystem::path& SoundFont, std::uint8_t Program,
                               TFluidLogCapture& Log)
    : FSettings(Fluid().new_fluid_settings()), FLeft(ScratchFrames), FRight(ScratchFrames)
{
    if (!FSettings)
        throw Exception("FluidSynth could not start.");
    fluid_settings_t* Settings = FSettings.get();
    // The chain stops at the first refused setting; the synthesizer then stays null, so a bad rate
    // and a failed creation share the error below.
    const bool Set =
        Fluid().fluid_settings_setnum(Settings, "synth.sample-rate", SampleRate) == FLUID_OK &&
        Fluid().fluid_settings_setnum(Settings, "synth.gain", InstrumentGain) == FLUID_OK &&
        Fluid().fluid_settings_setint(Settings, "synth.reverb.active", 0) == FLUID_OK &&
        Fluid().fluid_settings_setint(Settings, "synth.chorus.active", 0) == FLUID_OK;
    if (Set)
        FSynth.reset(Fluid().new_fluid_synth(Settings));
    if (!FSynth) {
        const std::string Reason = Log.Take();
        throw Exception("FluidSynth cannot render at " + std::to_string(SampleRate) + " Hz" +
                        (Reason.empty() ? "" : " (" + Reason + ")") + ".");
    }
    if (Fluid().fluid_synth_sfload(FSynth.get(), SoundFont.c_str(), 1) == FLUID_FAILED)
        throw Exception("Cannot load the SoundFont \"" + SoundFont.string() + "\": the file is damaged or incomplete.");
    // Follows the SoundFont load, since the program is looked up in the loaded fonts. Channel 0
    // here is MIDI channel 1.
    Fluid().fluid_synth_program_change(FSynth.get(), 0, Program);
}

void TFluidRenderer::Render(std::int16_t* Out, std::size_t Frames)
{
    while (Frames > 0) {
        // The scratch buffers hold 1024 frames, so 2500 are rendered as 1024, 1024 and 452; the
        // synthesizer carries its state across the chunks.
        const std::size_t Chunk = std::min(Frames, ScratchFrames);
        Fluid().fluid_synth_write_float(FSynth.get(), static_cast<int>(Chunk), FLeft.data(), 0, 1, FRight.data(), 0, 1);
        for (std::size_t I = 0; I < Chunk; ++I) {
            // Left 0.8 and right 0.6 give 0.7, stored as 22937. Loud chords can pass full scale,
            // and without the clamp they would not fit 16 bits.
            const float Mono = std::clamp((FLeft[I] + FRight[I]) * 0.5f, -1.0f, 1.0f);
            Out[I] = static_cast<std::int16_t>(std::lrint(Mono * 32767.0f));
        }
        Out += Chunk;
        Frames -= Chunk;
    }
}

void FluidSampleRateRange(double& Min, double& Max)
{
    // LoadedFluid opens the library if need be, so this works without a capture; the settings
    // object serves only this query.
    TFluidPtr<fluid_settings_t> Settings(LoadedFluid().new_fluid_settings());
    if (!Settings || Fluid().fluid_settings_getnum_range(Settings.get(), "synth.sample-rate", &Min, &Max) != FLUID_OK)
        throw Exception("FluidSynth could not start.");
}

} // namespace vossik
