// Morse audio made for tests and benchmarks with keying of its own (not the engine's tone generator):
// standard, Farnsworth or hand-sent timing, band-limited noise at a stated SNR, fading.
#pragma once

#include <complex>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace vossik {

struct TSynthesis {
    double Wpm = 20.0;
    // Letters at Wpm, gaps stretched so the text runs at this speed; 0 for standard spacing.
    double FarnsworthWpm = 0.0;
    double PitchHz = 700.0, SampleRate = 8000.0;
    // Key-down tone power (averaged over any fading) over the power of the noise, which fills 300 to
    // 2800 Hz evenly and nothing else; infinity for no noise.
    double SnrDb = std::numeric_limits<double>::infinity();
    // Slow fading of the tone by up to FadeDb, at a random rate of 0.1 to 0.6 Hz.
    double FadeDb = 0.0;
    // Hand-sent keying: each length off its ideal by a log-normal factor of this spread (gaps half as much
    // again), and the speed drifting by this share up and down over some 40 seconds.
    double HandJitter = 0.0, HandDrift = 0.0;
    double RiseMs = 5.0;
    double LeadSeconds = 0.5, TailSeconds = 0.5;
    std::uint32_t Seed = 1;
};

// The text keyed as mono samples with peaks at 0.9 (characters without Morse code are word gaps).
std::vector<float> SynthesiseMorse(std::string_view Text, const TSynthesis& Synthesis);

// Groups of five random letters and digits, as practice lessons send them.
std::string RandomGroups(std::size_t Groups, std::uint32_t Seed);

// Levenshtein distance over the characters sent, blanks ignored, divided by their number.
double CharacterErrorRate(std::u16string_view Sent, std::u16string_view Heard);

// The discrete Fourier transform of X in place, by radix 2 (its size a power of two); Inverse gives the
// inverse transform without its 1/N.
void Fft(std::vector<std::complex<double>>& X, bool Inverse = false);

} // namespace vossik
