// FluidSynth's offline file renderer for one audio file: its settings, synthesizer and renderer, and its log.
#include "FluidFileRenderer.h"

#include "EngineError.h"

namespace vossik {

namespace {

thread_local std::string LastFluidMessage;

void KeepFluidMessage(int, const char* Message, void*)
{
    LastFluidMessage = Message;
}

// GLib's messages say nothing a user could act on; the failure they come with carries its own message.
void DropGLibMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void CollectOption(void* Data, const char*, const char* Option)
{
    static_cast<std::vector<std::string>*>(Data)->emplace_back(Option);
}

} // namespace

TFluidLogCapture::TFluidLogCapture() : FPreviousGLib(g_log_set_default_handler(DropGLibMessage, nullptr))
{
    for (int Level = 0; Level < LAST_LOG_LEVEL; ++Level)
        FPrevious[Level] = fluid_set_log_function(Level, Level <= FLUID_WARN ? KeepFluidMessage : nullptr, nullptr);
    LastFluidMessage.clear();
}

TFluidLogCapture::~TFluidLogCapture()
{
    for (int Level = 0; Level < LAST_LOG_LEVEL; ++Level)
        fluid_set_log_function(Level, FPrevious[Level], nullptr);
    g_log_set_default_handler(FPreviousGLib, nullptr);
}

std::string TFluidLogCapture::Take()
{
    std::string Message = std::move(LastFluidMessage);
    LastFluidMessage.clear();
    while (!Message.empty() && (Message.back() == '.' || Message.back() == ' '))
        Message.pop_back();
    return Message;
}

TFluidFileRenderer::TFluidFileRenderer(const std::string& FileType, std::int32_t SampleRate,
                                       const std::filesystem::path& Path, TFluidLogCapture& Log)
    : FSettings(new_fluid_settings())
{
    if (!FSettings)
        throw Exception("FluidSynth could not start.");
    fluid_settings_t* Settings = FSettings.get();
    const bool Set =
        fluid_settings_setnum(Settings, "synth.sample-rate", SampleRate) == FLUID_OK &&
        fluid_settings_setstr(Settings, "audio.file.name", Path.c_str()) == FLUID_OK &&
        fluid_settings_setstr(Settings, "audio.file.type", FileType.c_str()) == FLUID_OK &&
        fluid_settings_setstr(Settings, "audio.file.format", "s16") == FLUID_OK &&
        fluid_settings_setint(Settings, "audio.period-size", PeriodFrames) == FLUID_OK &&
        // The player follows the rendered samples, not the wall clock, so every render is the same.
        fluid_settings_setstr(Settings, "player.timing-source", "sample") == FLUID_OK &&
        // Resetting the synthesizer at the end of the track would cut off the last note's release.
        fluid_settings_setint(Settings, "player.reset-synth", 0) == FLUID_OK &&
        // FluidSynth's default gain of 0.2 leaves room for many voices at once; Morse sounds one note at a
        // time, which at that gain would peak near -30 dBFS.
        fluid_settings_setnum(Settings, "synth.gain", 1.0) == FLUID_OK &&
        fluid_settings_setint(Settings, "synth.reverb.active", 0) == FLUID_OK &&
        fluid_settings_setint(Settings, "synth.chorus.active", 0) == FLUID_OK;
    if (Set)
        FSynth.reset(new_fluid_synth(Settings));
    if (FSynth)
        FRenderer.reset(new_fluid_file_renderer(FSynth.get()));
    if (!FRenderer) {
        const std::string Reason = Log.Take();
        throw Exception("FluidSynth cannot render " + FileType + " audio at " + std::to_string(SampleRate) + " Hz" +
                        (Reason.empty() ? "" : " (" + Reason + ")") + ".");
    }
}

std::string TFluidFileRenderer::Close(TFluidLogCapture& Log)
{
    Log.Take();
    FRenderer.reset();
    return Log.Take();
}

std::vector<std::string> FluidFileTypes()
{
    TFluidPtr<fluid_settings_t> Settings(new_fluid_settings());
    std::vector<std::string> Types;
    if (Settings)
        fluid_settings_foreach_option(Settings.get(), "audio.file.type", &Types, CollectOption);
    std::erase(Types, "auto");
    return Types;
}

void FluidSampleRateRange(double& Min, double& Max)
{
    TFluidPtr<fluid_settings_t> Settings(new_fluid_settings());
    if (!Settings || fluid_settings_getnum_range(Settings.get(), "synth.sample-rate", &Min, &Max) != FLUID_OK)
        throw Exception("FluidSynth could not start.");
}

} // namespace vossik
