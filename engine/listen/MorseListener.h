// Morse from sound, streaming: samples in, letters out as soon as they are decided.
#pragma once

#include "KeyDecision.h"
#include "LetterSearch.h"
#include "MatchedFilter.h"
#include "NoiseFloor.h"
#include "ToneLevel.h"
#include "TimingClasses.h"
#include "ToneEvidence.h"
#include "ToneFinder.h"
#include "ToneMixer.h"

#include <complex>
#include <optional>
#include <vector>

namespace vossik {

struct TListenSettings {
    // The tone to read, in Hz; 0 finds it (200 to 1500 Hz).
    double PitchHz = 0.0;
    TMorseAlphabet Alphabet = TMorseAlphabet::maLatin;
    // The input is heard as it is played, so letters should follow it closely: reading starts after the
    // first few marks of a clear tone, where a file waits for a score of them (which weak signals need for
    // a first estimate of the timing that holds).
    bool Live = false;
};

// The text heard and the codes in it that no sign has.
struct THeardMorse {
    std::u16string Text;
    std::vector<THeardUnknown> Unknown;
};

// The decoder, stage by stage: the tone finder (or the given pitch) and the mixer to baseband; then two
// paths over the baseband. The first keys it hard: the filter matched to the learned dot, the key decision,
// and a cleaner that joins runs too short to be elements to their neighbours. From its runs the timing
// classes make a first estimate of the speed, and the tone level follows the tone's amplitude through
// fading; the noise floor is measured beside the tone. The second path reads the letters: the evidence of
// the baseband itself, weighed by those levels, and the letter search over it, a fifth of a second behind
// the first path so the levels have seen each run; from then on the timing classes learn from the runs the
// search settles on, measured against the tone rather than a threshold. Audio before the tone is found is
// kept (the last few seconds) and decoded once it is. Until the timing has a first estimate (a score of
// marks of both kinds and a gap between letters; live, a few for a clear tone) the baseband is kept, then
// read again from its start with it. From then on each sample is read once, and a character is final
// within a letter or two of its end, or at a pause somewhat longer than a word gap, whichever comes first;
// Finish() makes the rest final. Works in constant memory for any length of input. Samples are mono, at
// any level.
class TMorseListener {
public:
    // Throws Exception for a sample rate outside 1000 to 1000000 Hz or a pitch it cannot hear.
    TMorseListener(double SampleRate, const TListenSettings& Settings);

    void Feed(const float* Samples, std::size_t Count);
    // The end of the input: what is still undecided is decided now.
    void Finish();

    // The text decided since the last call, and the unknown codes in it.
    std::u16string TakeText();
    std::vector<THeardUnknown> TakeUnknown();
    // The pitch read, 0 while none has been found.
    double Pitch() const { return FMixer ? FPitch : 0.0; }

private:
    void Tune(double PitchHz, double FilterSeconds);
    void Decode(const float* Samples, std::size_t Count);
    void Hear(std::complex<float> Sample);
    void EndRun(bool Mark, double Seconds);
    void Accept(bool Mark, double Seconds);
    void Learn(bool Mark, double Seconds);
    void FitFilter();
    void StartReading();
    void Read(std::int64_t Until);

    const double FSampleRate;
    const TMorseAlphabet FAlphabet;
    const bool FLive;
    TToneFinder FFinder;
    std::vector<float> FWaiting; // audio kept until the tone is found
    std::optional<TToneMixer> FMixer;
    std::vector<std::complex<float>> FBaseband;
    TMatchedFilter FFilter;
    std::optional<TKeyDecision> FDecision;
    std::optional<TToneLevel> FLevel;
    std::optional<TNoiseFloor> FNoise;
    TTimingClasses FTiming;
    double FPitch = 0.0, FBasebandRate = 1.0, FFirstFilter = 0.0;
    std::size_t FFirstMarks = 0;
    // The run in progress and the baseband samples decoded, and the input samples dropped before decoding.
    bool FDown = false;
    std::int64_t FRunLength = 0, FHeard = 0;
    std::size_t FSkipped = 0;
    // The run held back in case the next one is a glitch that joins it to the one after.
    bool FHeldMark = false, FHolding = false;
    double FHeldSeconds = 0.0;
    bool FAnyMark = false;
    // The baseband kept until the timing has a first estimate, to be read again with it.
    std::vector<std::complex<float>> FFirstPass;
    bool FReadAgain = false;
    // The letter path, once reading: the evidence is counted from the first sample read, and the search
    // has reached FNextStep - its step.
    std::optional<TToneEvidence> FEvidence;
    std::optional<TLetterSearch> FSearch;
    std::int64_t FNextStep = 0;
};

// Decodes mono samples in one go.
THeardMorse ListenToSamples(const float* Samples, std::size_t Count, double SampleRate, const TListenSettings& Settings);

} // namespace vossik
