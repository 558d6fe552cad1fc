// The listener: the stages in a row, runs measured in baseband samples, the letter path a little behind.
#include "MorseListener.h"

#include "EngineError.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vossik {

namespace {

// Audio kept while the tone is being looked for: the finder needs well under a second of a signal, so this
// holds the start of it.
constexpr double WaitingSeconds = 4.0;
// The matched filter's length as a share of the learned dot: a little shorter than the dot keeps the edges
// of the marks sharp when timing is uneven, and costs under half a decibel.
constexpr double FilterShare = 0.8;
// Before a dot is learned, the window is as short as the signal allows, so no speed is filtered away: 10 ms
// (half the dot at 60 WPM) for a clear signal, longer as the found tone stands less far above the noise.
// With a fixed pitch, nothing is known: 20 ms. At most 100 ms (the dot at 12 WPM), beyond which a small
// error in the pitch costs more than the narrower band gains.
constexpr double ShortestFirstFilter = 0.01, LongestFirstFilter = 0.04, FixedPitchFirstFilter = 0.02,
                 LongestFilterSeconds = 0.1;
// The first window gives the envelope this SNR (power ratio, about 9 dB), enough for the decision to
// open: the tone finder's bins are some 11 Hz wide (its window takes noise from 1.5 of them), so the
// tone's power over the median bin is the SNR in 11 Hz while the key is down about half the time.
constexpr double FirstFilterSnr = 8.0, FinderBinHz = 11.0, KeyDownShare = 0.45, HannBins = 1.5;
// The first estimate of the timing is made from this many marks for a clear tone, up to so many for one at
// the edge of hearing, whose first runs are cut and joined by the noise: at 20 WPM two letters, or eight.
constexpr double FewestFirstMarks = 8.0, MostFirstMarks = 24.0;
// The filter follows the speed when the learned dot moves by more than this share.
constexpr double RetuneShare = 0.15;
// Runs shorter than this share of a dot, than a quarter of the dot at 60 WPM, or than half the matched
// filter (which smooths away anything shorter) are noise or a dip in a fade, not elements or gaps.
constexpr double GlitchShare = 0.25, ShortestRun = 0.005;
// Before the timing has a first estimate, a silence this many word gaps long, and at least
// FirstPauseSeconds (Farnsworth spacing puts long gaps even between letters), ends a short message: it is
// read with what was learned.
constexpr double PauseWordGaps = 1.4, FirstPauseSeconds = 2.5;
// The first pass is read again after this many baseband samples (about half a minute) even if the timing
// never warms up, so memory stays bounded and something is printed.
constexpr std::size_t MaxFirstPass = 30000;
// A space shorter than this many word gaps teaches the timing classes what a long gap is; a longer one is
// a pause.
constexpr double LearnedPauseWordGaps = 3.0;
// The letter path reads this far behind the newest sample: the tone level, the envelope's peak over the
// last three tenths of a second, then reaches a tenth past the run being read, not only back before it.
constexpr double LagSeconds = 0.2;
// The letter search steps this many times per unit of the timing: runs start and end to within an eighth
// of a dot, finer than a hand's timing is even.
constexpr double StepsPerUnit = 8.0;
// Samples decoded in one go by ListenToSamples: small enough to stay in the cache.
constexpr std::size_t Chunk = 8192;

} // namespace

TMorseListener::TMorseListener(double SampleRate, const TListenSettings& Settings)
    : FSampleRate(SampleRate), FAlphabet(Settings.Alphabet), FLive(Settings.Live),
      FFinder(SampleRate >= 1000.0 && SampleRate <= 1000000.0 ? SampleRate : 8000.0), FFilter(1)
{
    if (!(SampleRate >= 1000.0 && SampleRate <= 1000000.0))
        throw Exception("The sample rate must be between 1000 and 1000000 Hz.");
    if (Settings.PitchHz != 0.0) {
        if (!(Settings.PitchHz > 0.0 && Settings.PitchHz < SampleRate / 2.0))
            throw Exception("The pitch must be above 0 and below half the sample rate.");
        Tune(Settings.PitchHz, FixedPitchFirstFilter);
    }
}

void TMorseListener::Tune(double PitchHz, double FilterSeconds)
{
    FPitch = PitchHz;
    FMixer.emplace(FSampleRate, PitchHz);
    FBasebandRate = FMixer->OutputRate();
    FFirstFilter = FilterSeconds;
    // The weaker the tone, the longer the first window, and the more marks the first estimate needs.
    const double Weakness = FLive ? std::clamp((FilterSeconds - ShortestFirstFilter) / (LongestFirstFilter - ShortestFirstFilter), 0.0, 1.0) : 1.0;
    FFirstMarks = static_cast<std::size_t>(std::lround(FewestFirstMarks + Weakness * (MostFirstMarks - FewestFirstMarks)));
    FFilter.SetLength(static_cast<std::size_t>(std::lround(FilterSeconds * FBasebandRate)));
    FDecision.emplace(FBasebandRate);
    FLevel.emplace(FBasebandRate);
    FNoise.emplace(FBasebandRate);
}

void TMorseListener::Feed(const float* Samples, std::size_t Count)
{
    if (FMixer) {
        Decode(Samples, Count);
        return;
    }
    FWaiting.insert(FWaiting.end(), Samples, Samples + Count);
    const auto Keep = static_cast<std::size_t>(WaitingSeconds * FSampleRate);
    // Trimmed only when twice too long, so keeping the audio costs a copy per few seconds, not per call.
    if (FWaiting.size() > 2 * Keep) {
        FSkipped += FWaiting.size() - Keep;
        FWaiting.erase(FWaiting.begin(), FWaiting.end() - static_cast<std::ptrdiff_t>(Keep));
    }
    if (FFinder.Feed(Samples, Count)) {
        // The tone's SNR in one bin, spread over a window of W seconds (bandwidth 1/W), is Snr * W * BinHz.
        const double Snr = std::max(FFinder.Prominence(), 1e-3) / (KeyDownShare * HannBins);
        Tune(FFinder.Pitch(), std::clamp(FirstFilterSnr / (Snr * FinderBinHz), ShortestFirstFilter, LongestFirstFilter));
        const std::vector<float> Waiting = std::exchange(FWaiting, {});
        Decode(Waiting.data(), Waiting.size());
    }
}

void TMorseListener::Decode(const float* Samples, std::size_t Count)
{
    FBaseband.clear();
    FMixer->Feed(Samples, Count, FBaseband);
    for (const std::complex<float> Sample : FBaseband) {
        if (!FEvidence)
            FFirstPass.push_back(Sample);
        Hear(Sample);
        if (FReadAgain || FFirstPass.size() > MaxFirstPass)
            StartReading();
    }
}

void TMorseListener::Hear(std::complex<float> Sample)
{
    const float Envelope = FFilter.Next(Sample);
    const bool Down = FDecision->Next(Envelope);
    FLevel->Next(Envelope, Down, FFilter.Length());
    FNoise->Next(Sample);
    ++FHeard;
    if (Down != FDown) {
        EndRun(FDown, double(FRunLength) / FBasebandRate);
        FDown = Down;
        FRunLength = 0;
    }
    ++FRunLength;
    if (FEvidence) {
        FEvidence->SetNoise(FNoise->Variance());
        FEvidence->SetBlock(std::llround(FTiming.Unit() * FBasebandRate));
        FEvidence->Add(Sample);
        Read(FEvidence->Size() - std::llround(LagSeconds * FBasebandRate));
        return;
    }
    const double Silence = double(FRunLength) / FBasebandRate + (FHolding && !FHeldMark ? FHeldSeconds : 0.0);
    if (!FDown && FAnyMark && Silence > std::max(PauseWordGaps * FTiming.WordGap(), FirstPauseSeconds))
        FReadAgain = true;
}

void TMorseListener::EndRun(bool Mark, double Seconds)
{
    // The cleaner: the run before is held until this one shows whether it was a glitch inside it.
    if (!FHolding) {
        FHolding = true;
    } else if (Mark == FHeldMark) {
        FHeldSeconds += Seconds;
        return;
    } else if (Seconds < std::max({GlitchShare * FTiming.Dot(), ShortestRun, 0.5 * double(FFilter.Length()) / FBasebandRate})) {
        FHeldSeconds += Seconds;
        return;
    } else {
        Accept(FHeldMark, FHeldSeconds);
    }
    FHeldMark = Mark;
    FHeldSeconds = Seconds;
}

void TMorseListener::Accept(bool Mark, double Seconds)
{
    // Once the letters are read, the timing is learned from the runs the letter search settles on.
    if (FEvidence)
        return;
    Learn(Mark, Seconds);
    FReadAgain = FReadAgain || FTiming.Warm(FFirstMarks);
}

void TMorseListener::Learn(bool Mark, double Seconds)
{
    if (Mark) {
        FTiming.AddMark(Seconds);
        FAnyMark = true;
        if (FEvidence)
            FitFilter();
    } else if (FAnyMark && Seconds < LearnedPauseWordGaps * FTiming.WordGap()) {
        // The silence before the first mark is nothing, and a pause says nothing about the gaps.
        FTiming.AddSpace(Seconds);
    }
}

void TMorseListener::FitFilter()
{
    // Only a unit known from both kinds of marks sets the filter: a filter too long for the real dots
    // would fill the gaps inside letters, join their marks and make the dot look longer still.
    // Never shorter than the first window, which the signal's SNR chose: a shorter one lets noise through
    // as short runs, which teach a shorter dot, which shortens the window further.
    const double Dot = FTiming.Settled() ? FTiming.Unit() : FFirstFilter / FilterShare;
    const double Length = std::clamp(FilterShare * Dot, FFirstFilter, LongestFilterSeconds) * FBasebandRate;
    if (std::abs(Length - double(FFilter.Length())) > RetuneShare * double(FFilter.Length()))
        FFilter.SetLength(static_cast<std::size_t>(std::lround(Length)));
}

void TMorseListener::StartReading()
{
    // The first pass only learned the speed, through the first window (a window fitted to a first guess
    // would join or cut the runs after it, and so confirm the guess). The same baseband is read again from
    // its start through the filter matched to the speed, and the letters are read, the timing learned
    // afresh from the runs the search settles on. The filter starts afresh and the decision keeps the
    // levels it has learned, so a signal that starts with the audio is keyed from its first mark.
    const std::vector<std::complex<float>> FirstPass = std::exchange(FFirstPass, {});
    const std::int64_t Start = FHeard - static_cast<std::int64_t>(FirstPass.size());
    FReadAgain = false;
    FTiming.Forget();
    FDecision->KeyUp();
    FFilter = TMatchedFilter(FFilter.Length());
    FitFilter();
    FDown = FHolding = FAnyMark = false;
    FRunLength = 0;
    FHeard = Start;
    const double Capacity = (TLetterSearch::MaxMarkSeconds + 2.0 * LagSeconds) * FBasebandRate;
    FEvidence.emplace(FBasebandRate, static_cast<std::size_t>(Capacity));
    FSearch.emplace(FAlphabet, double(FSkipped) / FSampleRate + double(Start) / FBasebandRate);
    FNextStep = 0;
    for (const std::complex<float> Sample : FirstPass)
        Hear(Sample);
}

void TMorseListener::Read(std::int64_t Until)
{
    while (FNextStep <= Until) {
        FSearch->Step(FNextStep, *FEvidence, FTiming, FLevel->Amplitude(FNoise->Variance()), FLevel->Fading(FNoise->Variance()));
        for (const TLetterSearch::TRun& Run : FSearch->SettledRuns())
            Learn(Run.Mark, Run.Seconds);
        FNextStep += std::max<std::int64_t>(1, std::llround(FTiming.Unit() * FBasebandRate / StepsPerUnit));
    }
}

void TMorseListener::Finish()
{
    if (!FMixer)
        return;
    if (!FEvidence)
        StartReading();
    Read(FEvidence->Size());
    FSearch->Finish(FEvidence->Size(), *FEvidence, FTiming);
}

std::u16string TMorseListener::TakeText()
{
    return FSearch ? FSearch->TakeText() : std::u16string();
}

std::vector<THeardUnknown> TMorseListener::TakeUnknown()
{
    return FSearch ? FSearch->TakeUnknown() : std::vector<THeardUnknown>();
}

THeardMorse ListenToSamples(const float* Samples, std::size_t Count, double SampleRate, const TListenSettings& Settings)
{
    TMorseListener Listener(SampleRate, Settings);
    for (std::size_t Start = 0; Start < Count; Start += Chunk)
        Listener.Feed(Samples + Start, std::min(Chunk, Count - Start));
    Listener.Finish();
    return {Listener.TakeText(), Listener.TakeUnknown()};
}

} // namespace vossik
