// FluidSynth's offline file renderer for one audio file: its settings, synthesizer and renderer, and its log.
#pragma once

#include <fluidsynth.h>
#include <glib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vossik {

// FluidSynth logs process-wide. For its lifetime this keeps FluidSynth's errors and warnings on this thread,
// so failures can carry FluidSynth's reason, and keeps its chatter off the terminal; so too the GLib
// messages of the libraries it loads SoundFonts with (a damaged SoundFont fails their assertions). The
// handlers that were installed before come back afterwards.
class TFluidLogCapture {
public:
    TFluidLogCapture();
    TFluidLogCapture(const TFluidLogCapture&) = delete;
    TFluidLogCapture& operator=(const TFluidLogCapture&) = delete;
    ~TFluidLogCapture();
    // The last error or warning logged on this thread since it was last taken, without a final full stop.
    std::string Take();

private:
    fluid_log_function_t FPrevious[LAST_LOG_LEVEL];
    GLogFunc FPreviousGLib;
};

struct TFluidDeleter {
    void operator()(fluid_settings_t* Settings) const { delete_fluid_settings(Settings); }
    void operator()(fluid_synth_t* Synth) const { delete_fluid_synth(Synth); }
    void operator()(fluid_file_renderer_t* Renderer) const { delete_fluid_file_renderer(Renderer); }
    void operator()(fluid_player_t* Player) const { delete_fluid_player(Player); }
};
template <typename T>
using TFluidPtr = std::unique_ptr<T, TFluidDeleter>;

// A synthesizer that renders into the file at Path, of FluidSynth's file type FileType, in stereo
// 16-bit samples at SampleRate, one period of frames at a time; effects are off so silence stays silent.
class TFluidFileRenderer {
public:
    // FluidSynth starts and stops notes on its own 64-frame blocks whatever the period, so the period only
    // sets how finely a render can end. Calls of 64 frames cost five times as much as calls of 1024;
    // beyond 2048 the synthesizer's buffers split calls and the samples change.
    static constexpr int PeriodFrames = 1024;

    // Throws Exception, with FluidSynth's reason from Log, when FluidSynth cannot open the file so.
    TFluidFileRenderer(const std::string& FileType, std::int32_t SampleRate, const std::filesystem::path& Path,
                       TFluidLogCapture& Log);
    fluid_synth_t* Synth() const { return FSynth.get(); }
    // Renders and writes one period; false when the write failed.
    bool ProcessPeriod() { return fluid_file_renderer_process_block(FRenderer.get()) == FLUID_OK; }
    // Closes the file, which finishes its header and encoding; returns FluidSynth's complaint, empty if none.
    std::string Close(TFluidLogCapture& Log);

private:
    TFluidPtr<fluid_settings_t> FSettings;
    TFluidPtr<fluid_synth_t> FSynth;
    TFluidPtr<fluid_file_renderer_t> FRenderer;
};

// The file types FluidSynth's file renderer lists in its "audio.file.type" option, "auto" left out.
std::vector<std::string> FluidFileTypes();

// The sample rates FluidSynth's synthesizer accepts.
void FluidSampleRateRange(double& Min, double& Max);

} // namespace vossik
