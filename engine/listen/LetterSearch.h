// Chooses the most likely letters for a stream of classified marks and spaces, keeping several readings at once.
#pragma once

#include "MorseDecoder.h"
#include "TimingClasses.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vossik {

// A code heard that no sign has, and where it started in the audio.
struct THeardUnknown {
    double Seconds;
    std::string Code;
};

// The message for it: Unknown Morse code "<code>" at <seconds> s.
std::string HeardUnknownMessage(const THeardUnknown& Unknown);

// A beam search over readings of the runs: each mark may be a dot or a dash, each space a gap inside a
// letter, between letters or between words, each choice scored by the timing classes. A reading whose code
// cannot become any sign is kept only at a cost, so a gap that is ambiguous by its length is settled by the
// letters it would make. The letters all readings agree on are final and leave at once; the rest when the
// readings agree, when they grow too long, or at a pause. Letters are the text decoder's for the alphabet;
// prosigns (codes no character has) print in angle brackets, as <SK>; a code of no sign prints "?".
class TLetterSearch {
public:
    explicit TLetterSearch(TMorseAlphabet Alphabet);

    // A mark of this length that started at At seconds.
    void Mark(double Seconds, double At, const TTimingClasses& Timing);
    void Space(double Seconds, const TTimingClasses& Timing);
    // A pause longer than a word gap: the best reading is final, and the next letter starts a word.
    void Pause();

    // The letters made final since the last call (word gaps as one space, none at the start), and the
    // unknown codes among them.
    std::u16string TakeText();
    std::vector<THeardUnknown> TakeUnknown();

private:
    struct TLetter {
        std::string Code;
        double At;
        bool SpaceBefore;
    };
    struct TReading {
        std::vector<TLetter> Letters; // not yet final
        std::string Code;             // the letter being heard
        double CodeStart = 0.0;
        double Score = 0.0;
        bool WordGapBefore = false;
    };

    void EndLetter(TReading& Reading) const;
    void Keep(std::vector<TReading>& Candidates);
    void Commit(std::size_t Count);

    std::unordered_map<std::string, std::u16string> FSigns;
    std::unordered_set<std::string> FPrefixes;
    std::vector<TReading> FReadings;
    std::u16string FText;
    std::vector<THeardUnknown> FUnknown;
    bool FAnyText = false;
};

} // namespace vossik
