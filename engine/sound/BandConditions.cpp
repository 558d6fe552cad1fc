// Band conditions: the level of each part worked out once, then fading, stations and noise block by block.
#include "BandConditions.h"

#include "EngineError.h"

#include <cmath>
#include <string>

namespace vossik {

namespace {

// Seeds of one run's parts, so the noise, the fading and the text never draw from the same stream.
constexpr std::uint64_t NoiseStream = 0x6E6F697365, FadingStream = 0x6661646500;

std::string Number(double Value)
{
    std::string Text = std::to_string(Value);
    Text.erase(Text.find_last_not_of('0') + 1);
    if (Text.back() == '.')
        Text.pop_back();
    return Text;
}

} // namespace

void CheckBandSettings(const TBandSettings& Settings)
{
    if (Settings.SnrDb && !(*Settings.SnrDb >= MinSnrDb && *Settings.SnrDb <= MaxSnrDb))
        throw Exception("The signal-to-noise ratio must be between " + Number(MinSnrDb) + " and " + Number(MaxSnrDb) + " dB.");
    if (Settings.FadeDepthDb != 0 && !(Settings.FadeDepthDb >= MinFadeDepthDb && Settings.FadeDepthDb <= MaxFadeDepthDb))
        throw Exception("The fading depth must be between " + Number(MinFadeDepthDb) + " and " + Number(MaxFadeDepthDb) + " dB.");
    if (!(Settings.FadeRateHz >= MinFadeRateHz && Settings.FadeRateHz <= MaxFadeRateHz))
        throw Exception("The fading rate must be between " + Number(MinFadeRateHz) + " and " + Number(MaxFadeRateHz) + " Hz.");
}

TBandConditions::TBandConditions(const TBandSettings& Settings, double ToneAmplitude, double Peak, double RiseMs,
                                 std::int32_t SampleRate, std::uint64_t Seed)
    : FSettings(Settings)
{
    CheckBandSettings(Settings);
    // The loudest the sum can be: the tone at its peak, every station at its peak, the noise at its bound.
    double Loudest = ToneAmplitude;
    for (const TQrmSignal& Signal : FSettings.Qrm)
        Loudest += ToneAmplitude * std::pow(10.0, Signal.LevelDb / 20);
    double NoiseLevel = 0;
    if (Settings.SnrDb) {
        FNoise.emplace(SampleRate, Seed ^ NoiseStream);
        // A sine of amplitude A has power A^2 / 2; the noise has unit power in the band before its level.
        NoiseLevel = ToneAmplitude / std::sqrt(2.0) / std::pow(10.0, *Settings.SnrDb / 20);
        Loudest += NoiseLevel * FNoise->PeakBound();
    }
    FScale = Loudest > Peak ? Peak / Loudest : 1.0;
    FNoiseLevel = static_cast<float>(NoiseLevel * FScale);
    if (Settings.FadeDepthDb != 0)
        FFading.emplace(Settings.FadeDepthDb, Settings.FadeRateHz, SampleRate, Seed ^ FadingStream);
    for (const TQrmSignal& Signal : FSettings.Qrm)
        FStations.push_back(std::make_unique<TQrmStation>(Signal, ToneAmplitude * FScale, RiseMs, SampleRate));
}

TBandConditions::~TBandConditions() = default;

void TBandConditions::Process(float* Samples, std::size_t Frames)
{
    if (FScale != 1) {
        const float Scale = static_cast<float>(FScale);
        for (std::size_t I = 0; I < Frames; ++I)
            Samples[I] *= Scale;
    }
    if (FFading)
        FFading->Apply(Samples, Frames);
    for (const auto& Station : FStations)
        Station->Add(Samples, Frames);
    if (FNoise)
        FNoise->Add(Samples, Frames, FNoiseLevel);
}

} // namespace vossik
