// FluidSynth rendering offline for audio files: its settings, synthesizer and log.
#pragma once

#include "FluidSynthLibrary.h"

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
    // Throws Exception when FluidSynth cannot be opened.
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

template <typename T>
using TFluidPtr = std::unique_ptr<T, TFluidDeleter>;

// FluidSynth's functions, opened at the first call; throws Exception with the reason when it cannot be.
const TFluidSynthLibrary& LoadedFluid();

// A synthesizer at SampleRate with the SoundFont loaded and Program chosen on channel 1, rendering mono
// 16-bit samples on demand; effects are off so silence stays silent.
class TFluidRenderer {
public:
    // Throws Exception, with FluidSynth's reason from Log, when FluidSynth cannot start so.
    TFluidRenderer(std::int32_t SampleRate, const std::filesystem::path& SoundFont, std::uint8_t Program,
                   TFluidLogCapture& Log);
    fluid_synth_t* Synth() const { return FSynth.get(); }
    // The next Frames samples, the mean of the synthesizer's two channels.
    void Render(std::int16_t* Out, std::size_t Frames);

private:
    static constexpr std::size_t ScratchFrames = 1024;
    TFluidPtr<fluid_settings_t> FSettings;
    TFluidPtr<fluid_synth_t> FSynth;
    std::vector<float> FLeft, FRight;
};

// The sample rates FluidSynth's synthesizer accepts.
void FluidSampleRateRange(double& Min, double& Max);

} // namespace vossik
