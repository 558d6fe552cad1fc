// Band measures by plain correlation and averaged periodograms, and a noisy recording cut into tones and gaps.
#include "BandMeasures.h"

#include "SynthesisedMorse.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace vossik::testing {

namespace {

constexpr double Pi = std::numbers::pi;
// The band the noise fills, and the share of a tone or gap left out at each end, clear of the ramps.
constexpr double NoiseLowHz = 300, NoiseHighHz = 2800, MarginMs = 30;

std::vector<double> Slice(const std::vector<std::int16_t>& Samples, int Rate, double FromMs, double ToMs)
{
    const auto Index = [&](double Ms) {
        return std::clamp<std::ptrdiff_t>(std::ptrdiff_t(Ms * Rate / 1000), 0, std::ssize(Samples));
    };
    std::vector<double> Result;
    for (std::ptrdiff_t I = Index(FromMs); I < Index(ToMs); ++I)
        Result.push_back(Samples[std::size_t(I)] / 32768.0);
    return Result;
}

} // namespace

double SineAmplitude(const std::vector<double>& Samples, double Rate, double Hz)
{
    std::complex<double> Sum;
    for (std::size_t N = 0; N < Samples.size(); ++N)
        Sum += Samples[N] * std::polar(1.0, -2 * Pi * Hz * double(N) / Rate);
    return Samples.empty() ? 0 : 2 * std::abs(Sum) / double(Samples.size());
}

double BandPower(const std::vector<double>& Samples, double Rate, double LowHz, double HighHz)
{
    constexpr std::size_t N = 4096;
    double Total = 0, WindowEnergy = 0;
    int Blocks = 0;
    for (std::size_t N0 = 0; N0 + N <= Samples.size(); N0 += N, ++Blocks) {
        std::vector<std::complex<double>> X(N);
        WindowEnergy = 0;
        for (std::size_t I = 0; I < N; ++I) {
            const double W = 0.5 - 0.5 * std::cos(2 * Pi * double(I) / N);
            X[I] = Samples[N0 + I] * W;
            WindowEnergy += W * W;
        }
        Fft(X);
        for (std::size_t K = 1; K < N / 2; ++K) {
            const double Hz = double(K) * Rate / N;
            if (Hz >= LowHz && Hz <= HighHz)
                Total += 2 * std::norm(X[K]) / (double(N) * WindowEnergy);
        }
    }
    return Blocks == 0 ? 0 : Total / Blocks;
}

double Db(double Ratio)
{
    return 10 * std::log10(Ratio);
}

TToneInNoise MeasureToneInNoise(const std::vector<std::int16_t>& Samples, int Rate, double Hz)
{
    TToneInNoise Result;
    const auto Loud = std::find_if(Samples.begin(), Samples.end(), [](std::int16_t S) { return S != 0; });
    const auto LastLoud = std::find_if(Samples.rbegin(), Samples.rend(), [](std::int16_t S) { return S != 0; });
    if (Loud == Samples.end())
        return Result;
    Result.SoundFromMs = double(Loud - Samples.begin()) * 1000 / Rate;
    Result.SoundToMs = double(Samples.rend() - LastLoud) * 1000 / Rate;

    // The sine's amplitude over windows of 20 ms, 5 ms apart, narrow enough in frequency that noise even at
    // 0 dB SNR stays well below half the tone; a tone spans the windows above half the loudest, and a dip
    // shorter than two windows is the noise's, not a gap.
    constexpr double WindowMs = 20, StepMs = 5;
    std::vector<double> Envelope;
    for (double At = 0; At + WindowMs <= double(Samples.size()) * 1000 / Rate; At += StepMs)
        Envelope.push_back(SineAmplitude(Slice(Samples, Rate, At, At + WindowMs), Rate, Hz));
    if (Envelope.empty())
        return Result;
    const double Half = *std::max_element(Envelope.begin(), Envelope.end()) / 2;
    for (std::size_t I = 0; I < Envelope.size(); ++I) {
        const double Centre = double(I) * StepMs + WindowMs / 2;
        if (Envelope[I] <= Half)
            continue;
        if (Result.Tones.empty() || Centre - Result.Tones.back().second > 2 * WindowMs)
            Result.Tones.push_back({Centre, Centre});
        Result.Tones.back().second = Centre;
    }

    // The tone's power from the middles of the tones; the noise's from the gaps between them, by their lengths.
    double ToneSum = 0, ToneMs = 0, NoiseSum = 0, NoiseBlocks = 0;
    for (std::size_t I = 0; I < Result.Tones.size(); ++I) {
        const auto [On, Off] = Result.Tones[I];
        const std::vector<double> Middle = Slice(Samples, Rate, On + MarginMs, Off - MarginMs);
        const double Amplitude = SineAmplitude(Middle, Rate, Hz);
        ToneSum += Amplitude * Amplitude / 2 * (Off - On);
        ToneMs += Off - On;
        if (I + 1 < Result.Tones.size()) {
            const std::vector<double> Gap = Slice(Samples, Rate, Off + MarginMs, Result.Tones[I + 1].first - MarginMs);
            const double Blocks = double(Gap.size() / 4096);
            NoiseSum += BandPower(Gap, Rate, NoiseLowHz, NoiseHighHz) * Blocks;
            NoiseBlocks += Blocks;
        }
    }
    const double Noise = NoiseSum / NoiseBlocks;
    Result.SnrDb = Db(ToneSum / ToneMs / Noise);
    if (!Result.Tones.empty())
        Result.LeadInDb = Db(BandPower(Slice(Samples, Rate, Result.SoundFromMs, Result.Tones.front().first - MarginMs), Rate,
                                       NoiseLowHz, NoiseHighHz) / Noise);
    return Result;
}

} // namespace vossik::testing
