// Morse from sound, streaming: samples in, letters out as soon as they are decided.
#pragma once

#include "KeyDecision.h"
#include "LetterSearch.h"
#include "MatchedFilter.h"
#include "TimingClasses.h"
#include "ToneFinder.h"
#include "ToneMixer.h"

#include <complex>
#include <memory>
#include <optional>
#include <vector>

namespace vossik {

struct TListenSettings {
    // The tone to read, in Hz; 0 finds it (200 to 1500 Hz).
    double PitchHz = 0.0;
    TMorseAlphabet Alphabet = TMorseAlphabet::maLatin;
};

// The text heard and the codes in it that no sign has.
struct THeardMorse {
    std::u16string Text;
    std::vector<THeardUnknown> Unknown;
};

// The decoder, stage by stage: the tone finder (or the given pitch), the mixer to baseband, the filter
// matched to the learned dot, the key decision, a cleaner that joins runs too short to be elements to
// their neighbours, the timing classes and the letter search. Audio before the tone is found is kept (the
// last few seconds) and decoded once it is. The baseband is read three times at the start: a first pass
// learns the speed and the timing (a score of marks, both kinds of long gaps), a second learns the timing
// again through the filter matched to that speed, a third reads the letters; from then on, once. A character is final within a letter or two of its end, or at a
// pause somewhat longer than a word gap, whichever comes first; Finish() makes the rest final. Works in
// constant memory for any length of input. Samples are mono, at any level.
class TMorseListener {
public:
    // Throws Exception for a sample rate outside 1000 to 1000000 Hz or a pitch it cannot hear.
    TMorseListener(double SampleRate, const TListenSettings& Settings);

    void Feed(const float* Samples, std::size_t Count);
    // The end of the input: what is still undecided is decided now.
    void Finish();

    // The text decided since the last call, and the unknown codes in it.
    std::u16string TakeText() { return FSearch.TakeText(); }
    std::vector<THeardUnknown> TakeUnknown() { return FSearch.TakeUnknown(); }
    // The pitch read, 0 while none has been found.
    double Pitch() const { return FMixer ? FPitch : 0.0; }

private:
    void Tune(double PitchHz, double FilterSeconds);
    void Decode(const float* Samples, std::size_t Count);
    double RunStart() const;
    void EndRun(bool Mark, double Seconds, double At);
    void Accept(bool Mark, double Seconds, double At);
    void Hear(std::complex<float> Sample);
    void FitFilter();
    void ReadFirstPassAgain();
    void Pause();

    const double FSampleRate;
    TToneFinder FFinder;
    std::vector<float> FWaiting; // audio kept until the tone is found
    std::optional<TToneMixer> FMixer;
    std::vector<std::complex<float>> FBaseband;
    TMatchedFilter FFilter;
    std::optional<TKeyDecision> FDecision;
    TTimingClasses FTiming;
    TLetterSearch FSearch;
    double FPitch = 0.0, FBasebandRate = 1.0, FFirstFilter = 0.0;
    // The run in progress and the baseband samples decoded, and the input samples dropped before decoding.
    bool FDown = false;
    std::int64_t FRunLength = 0, FHeard = 0;
    std::size_t FSkipped = 0;
    // The run held back in case the next one is a glitch that joins it to the one after.
    bool FHeldMark = false, FHolding = false;
    double FHeldSeconds = 0.0, FHeldAt = 0.0;
    // The baseband kept until the timing classes are warm, to be read again with them.
    std::vector<std::complex<float>> FFirstPass;
    bool FWarm = false, FReadAgain = false;
    // Whether a mark came since the last pause: spaces before the first mark belong to no letter.
    bool FMarkSincePause = false;
};

// Decodes mono samples in one go.
THeardMorse ListenToSamples(const float* Samples, std::size_t Count, double SampleRate, const TListenSettings& Settings);

} // namespace vossik
