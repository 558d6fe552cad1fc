// Chooses the most likely letters straight from the tone evidence: a beam search over where each mark and gap
// starts and ends, what each is, and what letters they make.
#pragma once

#include "SignTable.h"
#include "TimingClasses.h"
#include "ToneEvidence.h"

#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vossik {

// A code heard that no sign has, and where it started in the audio.
struct THeardUnknown {
    double Seconds;
    std::string Code;
};

// The message for it: Unknown Morse code "<code>" at <seconds> s.
std::string HeardUnknownMessage(const THeardUnknown& Unknown);

// Each reading of the audio so far is a run in progress (a mark or a gap, and where it started), the code
// of the letter being heard, the letters before it and its latest runs. At every step of time each reading
// may go on, or end its run there: a mark as a dot or a dash, a gap as one inside a letter, between letters
// or between words. A mark is scored by the evidence over its whole length, every run by how well its
// length fits its class in the timing classes, and every letter by a small cost, so noise is not read as
// letters it barely resembles; a code that cannot become any sign costs more. Readings that end in the same
// place with the same code are one (the best is kept), and only the best few go on. The letters all
// readings agree on are final and leave at once; the rest when the readings grow too long, or after a
// pause. The best reading's runs, once a letter or so old, are settled: their lengths are the signal's own
// timing, measured against the tone rather than a threshold. Letters are the text decoder's for the
// alphabet; prosigns (codes no character has) print in angle brackets, as <SK>; a code of no sign prints "?".
class TLetterSearch {
public:
    // No mark is longer than this: a steady carrier is read as marks of this length, and the evidence must
    // hold this much before the step it has reached.
    static constexpr double MaxMarkSeconds = 3.0;

    // A settled run: its length, and whether it was a mark.
    struct TRun {
        double Seconds;
        bool Mark;
    };

    // OriginSeconds: the time of evidence sample 0 in the audio, for the unknown codes' messages.
    TLetterSearch(TMorseAlphabet Alphabet, double OriginSeconds);

    // Moves on to evidence sample Now: runs may end there. Steps come in increasing order. Amplitude: the
    // tone's level; Fading: whether a mark may be weaker than that, as in a fade.
    void Step(std::int64_t Now, const TToneEvidence& Evidence, const TTimingClasses& Timing, double Amplitude, bool Fading);
    // The end of the audio at Now: the best reading is final.
    void Finish(std::int64_t Now, const TToneEvidence& Evidence, const TTimingClasses& Timing);

    // The runs settled by the last step, oldest first.
    std::span<const TRun> SettledRuns() const { return FSettled; }
    // The letters made final since the last call (word gaps as one space, none at the start), and the
    // unknown codes among them.
    std::u16string TakeText();
    std::vector<THeardUnknown> TakeUnknown();

private:
    static constexpr std::size_t MaxLetters = 8, RunLog = 16;
    struct TLetter {
        TPackedCode Code;
        bool SpaceBefore;
        std::int64_t At;
    };
    struct TLoggedRun {
        std::int64_t End;
        std::int32_t Length;
        bool Mark;
    };
    // What a reading is now: all that its growth and its rank depend on.
    struct THead {
        double Base = 0.0;  // the score of the runs ended
        double Score = 0.0; // and what the run in progress shows so far: the beam's ranking
        std::int64_t Start = 0, CodeStart = 0;
        TPackedCode Code;
        TToneEvidence::TLevels Levels; // of the mark in progress
        // How far its last mark had faded below the tone's level, in steps of 6 dB, and how far the mark in
        // progress may.
        std::uint8_t Fade = 0, MaxFade = 0;
        bool InMark = false;
        bool Closed = true;        // the gap in progress is too long to be inside a letter: no code is open
        bool AfterPause = true;    // no gap before the next mark is scored: the audio's start
        bool WordGapBefore = true; // before the open code
    };
    // What it has read: the letters not yet final and the latest runs (a ring).
    struct THistory {
        std::array<TLetter, MaxLetters> Letters{};
        std::array<TLoggedRun, RunLog> Runs{};
        std::uint8_t Count = 0, NewestRun = 0, RunCount = 0;
    };
    struct TReading {
        THead Head;
        THistory History;
    };
    // A reading one step on: its head, the reading it grew from, and the letter and run it adds.
    struct TCandidate {
        THead Head;
        std::uint32_t Parent;
        bool NewLetter = false, NewRun = false;
        TLetter Letter{};
        TLoggedRun Run{};
    };

    void Grow(std::uint32_t Parent, std::int64_t Now, const TToneEvidence& Evidence, const TTimingClasses& Timing, double Amplitude);
    // The mark in progress's evidence at its best step of fading, and that step.
    static std::pair<double, std::uint8_t> MarkEvidence(const THead& Head, std::int64_t Now, const TToneEvidence& Evidence);
    void EndMark(TCandidate& Candidate, bool Dash, std::int64_t Now, const TTimingClasses& Timing) const;
    void EndLetter(TCandidate& Candidate) const;
    void Keep();
    void Settle();
    void Commit(std::size_t Count);

    const TSignTable FSigns;
    const double FOrigin;
    std::vector<TReading> FReadings, FNext;
    std::vector<TCandidate> FCandidates;
    std::vector<std::uint32_t> FOrder;
    std::vector<TRun> FSettled;
    std::int64_t FSettledUntil = 0;
    std::u16string FText;
    std::vector<THeardUnknown> FUnknown;
    bool FAnyText = false, FFading = false;
    double FRate = 1.0;
};

} // namespace vossik
