// Learns the lengths of dots, dashes and the three gaps from the signal itself, and scores a run against each.
#pragma once

#include <cstdint>
#include <deque>

namespace vossik {

enum class TGapClass : std::uint8_t { gcElement, gcLetter, gcWord };

// Keeps the latest marks and spaces and sorts them into classes by their logarithms (a ratio of lengths is
// what stays put when a hand-sent speed drifts): marks into dots and dashes, spaces into the gaps inside
// letters (those near a dot) and the long ones, split into letter and word gaps. A pair of classes is the one
// that holds the most runs, so runs that fit no class (noise taken for a mark, marks cut in two or run
// together) do not move it. Nothing is assumed about the ratios where the signal shows them, so Farnsworth
// spacing (long gaps between letters sent fast) and uneven hand-sent dashes are learned like standard
// timing; the standard ratios (1:3 and 1:3:7) only fill in what has not been seen yet. Lengths are in
// seconds.
class TTimingClasses {
public:
    TTimingClasses();

    // Lets go of the runs heard, keeping what was learned from them, to learn again from other runs.
    void Forget();
    void AddMark(double Seconds);
    void AddSpace(double Seconds);

    // Whether dots and dashes have both been seen, so the dot is known and not guessed.
    bool Settled() const { return FSettled; }
    // Whether enough has been heard for a first estimate to read letters by: both kinds of marks, at least
    // Marks of them, and a gap longer than those inside letters.
    bool Warm(std::size_t Marks) const { return FSettled && FMarks.size() >= Marks && (FLetterGaps || FWordGaps); }
    // The estimates, in seconds; before the first mark, those of 20 WPM.
    double Dot() const;
    double Dash() const;
    // The unit of the timing: between the learned dot and the gap inside letters. A threshold that cuts
    // marks short lengthens gaps by as much, so this is the true dot where either alone is not.
    double Unit() const;
    double WordGap() const;

    // Log-likelihood of a mark of this length being a dash (or a dot), and of a space being of a class,
    // up to a constant: 0 for a dot of the learned length.
    double MarkScore(double Seconds, bool Dash) const;
    double SpaceScore(double Seconds, TGapClass Class) const;

private:
    void LearnMarks();
    void LearnSpaces();
    double Density(double Value, double Centre, double Spread) const;

    std::deque<double> FMarks, FSpaces; // logarithms of the latest lengths
    // Logarithms of the class centres.
    double FDot, FDash, FElement, FLetter, FWord;
    // Whether gaps between letters and between words have been seen.
    bool FLetterGaps = false, FWordGaps = false, FSettled = false, FHeardMark = false;
};

} // namespace vossik
