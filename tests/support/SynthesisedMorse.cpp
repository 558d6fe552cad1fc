// Synthesised Morse: element lengths from the timing model, a sine with raised-cosine edges, noise shaped in
// the frequency domain so its band is exact, and a slow fade.
#include "SynthesisedMorse.h"

#include "MorseSequence.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>

namespace vossik {

namespace {

// Key-down and key-up runs in seconds, alternating, starting with a key-down run.
std::vector<double> Keying(std::string_view Text, const TSynthesis& S, std::mt19937& Random)
{
    const auto Table = BuildMorseMap();
    // A standard word has 50 units, so one lasts 60 / (50 * Wpm) seconds: 0.06 s at 20 words a
    // minute. With FarnsworthWpm 10 the gap unit becomes (6 - 31 * 0.06) / 19, about 0.218 s.
    const double Unit = 1.2 / S.Wpm;
    // Farnsworth: letters at Wpm; the gaps' unit chosen so a standard word (50 units, 19 of them gaps
    // between letters and words) lasts 60 / FarnsworthWpm seconds.
    const double GapUnit = S.FarnsworthWpm > 0.0 ? (60.0 / S.FarnsworthWpm - 31.0 * Unit) / 19.0 : Unit;
    std::normal_distribution<double> Jitter(0.0, 1.0);
    double Elapsed = 0.0;
    const double DriftPhase = std::uniform_real_distribution<double>(0.0, 2.0 * std::numbers::pi)(Random);
    // Each call moves Elapsed on, so lengths must be asked for in playing order. The drift is a
    // sine over 40 s of keying; the jitter is a factor exp(...), which cannot turn a length
    // negative and is exactly 1 when Spread is 0.
    const auto Length = [&](double Units, double Base, double Spread) {
        const double Drift = 1.0 + S.HandDrift * std::sin(2.0 * std::numbers::pi * Elapsed / 40.0 + DriftPhase);
        const double Seconds = Units * Base * Drift * std::exp(Spread * Jitter(Random));
        Elapsed += Seconds;
        return Seconds;
    };
    std::vector<double> Runs;
    bool WordGap = false;
    for (const char C : Text) {
        const auto Found = Table.find(char16_t(std::toupper(static_cast<unsigned char>(C))));
        if (Found == Table.end()) {
            // A character without a code only marks a word gap: several in a row make one gap, and
            // those at the start or end make none.
            WordGap = !Runs.empty();
            continue;
        }
        // The gap is added just before the next character, so the runs never end with a key-up. In
        // units, "ET" gives 1, 3, 3 and "E T" gives 1, 7, 3.
        if (!Runs.empty())
            Runs.push_back(WordGap ? Length(7.0, GapUnit, 1.5 * S.HandJitter) : Length(3.0, GapUnit, 1.5 * S.HandJitter));
        WordGap = false;
        for (std::size_t I = 0; I < Found->second.size(); ++I) {
            // Gaps inside a character use Unit, not GapUnit, so Farnsworth spacing leaves the
            // characters at full speed.
            if (I > 0)
                Runs.push_back(Length(1.0, Unit, 1.5 * S.HandJitter));
            Runs.push_back(Length(Found->second[I] == '-' ? 3.0 : 1.0, Unit, S.HandJitter));
        }
    }
    return Runs;
}


// Gaussian noise with an even spectrum from 300 to 2800 Hz and none elsewhere, of the given power.
std::vector<double> BandNoise(std::size_t Count, double SampleRate, double Power, std::mt19937& Random)
{
    // Fft needs a power of two; the surplus samples are dropped below.
    std::size_t N = 1;
    while (N < Count)
        N *= 2;
    std::vector<std::complex<double>> Spectrum(N);
    std::normal_distribution<double> Gauss(0.0, 1.0);
    // Only bins below N / 2 are filled and the mirrored half stays zero, so the result is complex
    // and its real part serves as the noise. At 8000 Hz with N = 8192, the band is bins 308 to
    // 2867.
    for (std::size_t K = 1; K < N / 2; ++K) {
        const double Hz = double(K) * SampleRate / double(N);
        if (Hz >= 300.0 && Hz <= 2800.0)
            Spectrum[K] = {Gauss(Random), Gauss(Random)};
    }
    Fft(Spectrum, true);
    std::vector<double> Noise(Count);
    double Sum = 0.0;
    for (std::size_t I = 0; I < Count; ++I) {
        Noise[I] = Spectrum[I].real();
        Sum += Noise[I] * Noise[I];
    }
    // Scaling by the measured power makes the mean square equal Power, whatever the unscaled
    // inverse returned. With no bin in the band, Sum is 0 and the noise stays silent.
    const double Scale = Sum > 0.0 ? std::sqrt(Power * double(Count) / Sum) : 0.0;
    for (double& Value : Noise)
        Value *= Scale;
    return Noise;
}

} // namespace

// An in-place radix-2 FFT (the size a power of two), or its inverse without the 1/N scaling.
void Fft(std::vector<std::complex<double>>& X, bool Inverse)
{
    const std::size_t N = X.size();
    // Puts the elements in bit-reversed order: J counts with its carry running down from the top
    // bit, for N = 8 as 4, 2, 6, 1, 5, 3, 7. Swapping only when I < J keeps a pair from being
    // swapped back.
    for (std::size_t I = 1, J = 0; I < N; ++I) {
        std::size_t Bit = N >> 1;
        for (; J & Bit; Bit >>= 1)
            J ^= Bit;
        J ^= Bit;
        if (I < J)
            std::swap(X[I], X[J]);
    }
    for (std::size_t Len = 2; Len <= N; Len <<= 1) {
        const std::complex<double> Step = std::polar(1.0, (Inverse ? 2.0 : -2.0) * std::numbers::pi / double(Len));
        for (std::size_t Start = 0; Start < N; Start += Len) {
            std::complex<double> W = 1.0;
            for (std::size_t K = 0; K < Len / 2; ++K) {
                // Both values are read before either place is overwritten, as the transform works
                // in place.
                const std::complex<double> A = X[Start + K], B = X[Start + K + Len / 2] * W;
                X[Start + K] = A + B;
                X[Start + K + Len / 2] = A - B;
                W *= Step;
            }
        }
    }
}

std::vector<float> SynthesiseMorse(std::string_view Text, const TSynthesis& S)
{
    // One generator serves all draws in a fixed order, noise last, so changing only SnrDb keeps
    // the same keying and fade for a seed.
    std::mt19937 Random(S.Seed);
    const std::vector<double> Runs = Keying(Text, S, Random);
    double Total = S.LeadSeconds + S.TailSeconds;
    for (const double Run : Runs)
        Total += Run;
    const auto Count = static_cast<std::size_t>(Total * S.SampleRate);
    std::vector<double> Tone(Count, 0.0);
    // At least one sample, as the edges divide by it. At 8000 Hz, 5 ms gives 40 samples, and the
    // edge is at 0.5 after 20.
    const auto Rise = std::max<std::size_t>(1, static_cast<std::size_t>(S.RiseMs / 1000.0 * S.SampleRate));
    const double FadeHz = std::uniform_real_distribution<double>(0.1, 0.6)(Random);
    const double FadePhase = std::uniform_real_distribution<double>(0.0, 2.0 * std::numbers::pi)(Random);
    double Start = S.LeadSeconds, KeyDownEnergy = 0.0;
    std::size_t KeyDownSamples = 0;
    // Even runs are key-down and odd ones key-up; the latter only move Start on.
    for (std::size_t R = 0; R < Runs.size(); R += 2) {
        const auto From = static_cast<std::size_t>(Start * S.SampleRate);
        const auto To = std::min(Count, static_cast<std::size_t>((Start + Runs[R]) * S.SampleRate));
        for (std::size_t I = From; I < To; ++I) {
            const double T = double(I) / S.SampleRate;
            const std::size_t In = I - From, Left = To - I;
            double Edge = 1.0;
            if (In < Rise)
                Edge = 0.5 - 0.5 * std::cos(std::numbers::pi * double(In) / double(Rise));
            // Where an element is too short for both edges, the lower one counts.
            if (Left < Rise)
                Edge = std::min(Edge, 0.5 - 0.5 * std::cos(std::numbers::pi * double(Left) / double(Rise)));
            // Swings between 1 and the full fade: with FadeDb 20, between 1 and 0.1.
            const double Fade = std::pow(10.0, -S.FadeDb / 20.0 * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * FadeHz * T + FadePhase)));
            Tone[I] = Edge * Fade * std::sin(2.0 * std::numbers::pi * S.PitchHz * T);
            // Half the squared amplitude is a sine's mean power. The edges are left out, so SnrDb
            // refers to the faded tone at full keying, over key-down time only.
            KeyDownEnergy += Fade * Fade * 0.5;
            ++KeyDownSamples;
        }
        Start += Runs[R] + (R + 1 < Runs.size() ? Runs[R + 1] : 0.0);
    }
    // An infinite SnrDb means no noise. For an unfaded tone of power 0.5, 10 dB gives noise of
    // power 0.05.
    if (std::isfinite(S.SnrDb) && KeyDownSamples > 0) {
        const double NoisePower = KeyDownEnergy / double(KeyDownSamples) / std::pow(10.0, S.SnrDb / 10.0);
        const std::vector<double> Noise = BandNoise(Count, S.SampleRate, NoisePower, Random);
        for (std::size_t I = 0; I < Count; ++I)
            Tone[I] += Noise[I];
    }
    double Peak = 0.0;
    for (const double Value : Tone)
        Peak = std::max(Peak, std::abs(Value));
    std::vector<float> Samples(Count);
    // Tone and noise are scaled together, so the peak is 0.9 and their ratio is kept; a silent
    // signal stays at zero.
    for (std::size_t I = 0; I < Count; ++I)
        Samples[I] = float(Peak > 0.0 ? 0.9 * Tone[I] / Peak : 0.0);
    return Samples;
}

std::string RandomGroups(std::size_t Groups, std::uint32_t Seed)
{
    static constexpr std::string_view Characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::mt19937 Random(Seed);
    // Both bounds are included, hence the - 1.
    std::uniform_int_distribution<std::size_t> Pick(0, Characters.size() - 1);
    std::string Text;
    for (std::size_t G = 0; G < Groups; ++G) {
        if (G > 0)
            Text += ' ';
        for (int I = 0; I < 5; ++I)
            Text += Characters[Pick(Random)];
    }
    return Text;
}

double CharacterErrorRate(std::u16string_view Sent, std::u16string_view Heard)
{
    std::u16string A, B;
    for (const char16_t C : Sent)
        if (C != u' ' && C != u'\n')
            A += C;
    for (const char16_t C : Heard)
        if (C != u' ' && C != u'\n')
            B += C;
    // With nothing sent there is no length to divide by: anything heard counts as an error rate of
    // 1.
    if (A.empty())
        return B.empty() ? 0.0 : 1.0;
    // Edit distance with two rows: Row[J] is the cost of turning the characters of A so far into
    // the first J of B. "PARIS" heard as "PARS" is one deletion, 1 / 5 = 0.2; many extra
    // characters can take the rate above 1.
    std::vector<std::size_t> Row(B.size() + 1), Next(B.size() + 1);
    for (std::size_t J = 0; J <= B.size(); ++J)
        Row[J] = J;
    for (std::size_t I = 1; I <= A.size(); ++I) {
        Next[0] = I;
        for (std::size_t J = 1; J <= B.size(); ++J)
            Next[J] = std::min({Row[J] + 1, Next[J - 1] + 1, Row[J - 1] + (A[I - 1] != B[J - 1])});
        // After the swap Row holds the newest line, which is why the result is read from Row.
        std::swap(Row, Next);
    }
    return double(Row[B.size()]) / double(A.size());
}

} // namespace vossik
