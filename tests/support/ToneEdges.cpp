// Half-amplitude points of a keyed tone found in a recording, and the deadlines they should follow.
#include "ToneEdges.h"

#include "PlayerTiming.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

namespace vossik::testing {

std::vector<double> FindToneEdges(const std::vector<std::int16_t>& Samples, int Rate, double FrequencyHz)
{
    // One rounded tone period, so the ripple of the rectified sine averages out: 8000 Hz and 700
    // Hz give 11.43, hence 11 samples.
    const auto Period = static_cast<std::size_t>(std::lround(Rate / FrequencyHz));
    // With no more samples than one period the envelope would be empty, and the maximum taken
    // below would have nothing to point at.
    if (Samples.size() <= Period)
        return {};
    // Centred moving average of |x| over one period: Envelope[I] belongs to sample I + Period / 2.
    std::vector<double> Envelope(Samples.size() - Period);
    double Sum = 0;
    for (std::size_t I = 0; I < Period; ++I)
        Sum += std::abs(Samples[I]);
    for (std::size_t I = 0; I < Envelope.size(); ++I) {
        Envelope[I] = Sum / static_cast<double>(Period);
        // Slides the window by one sample. The last read is at Samples.size() - 1, and the sum
        // stays exact because it adds and subtracts whole numbers.
        Sum += std::abs(Samples[I + Period]) - std::abs(Samples[I]);
    }
    const double Half = *std::max_element(Envelope.begin(), Envelope.end()) / 2;
    std::vector<double> Edges;
    bool On = false;
    for (std::size_t I = 1; I < Envelope.size(); ++I) {
        // Strictly greater, so a silent recording (Half is 0) yields no edges.
        if ((Envelope[I] > Half) == On)
            continue;
        On = !On;
        // Linear between the two samples around the crossing.
        const double Fraction = (Half - Envelope[I - 1]) / (Envelope[I] - Envelope[I - 1]);
        const double At = static_cast<double>(I - 1) + Fraction + static_cast<double>(Period) / 2 - 0.5;
        Edges.push_back(At * 1000 / Rate);
    }
    return Edges;
}

std::vector<double> SequenceEdges(const TMorseSequence& Sequence)
{
    std::vector<double> Edges;
    for (const TMorseNote& Note : Sequence.Notes) {
        Edges.push_back(static_cast<double>(TickDeadline(0, Sequence.TempoMicroseconds, Note.StartTick)));
        // Widened to 64 bits before the addition, so a late note cannot overflow the end tick.
        Edges.push_back(static_cast<double>(TickDeadline(0, Sequence.TempoMicroseconds, std::int64_t{Note.StartTick} + Note.DurationTicks)));
    }
    return Edges;
}

std::vector<double> EdgeErrors(const std::vector<double>& Found, const std::vector<double>& Expected)
{
    // Least squares: Found = Latency + Rate * Expected.
    const auto N = static_cast<double>(Found.size());
    double SumX = 0, SumY = 0, SumXX = 0, SumXY = 0;
    for (std::size_t I = 0; I < Found.size(); ++I) {
        SumX += Expected[I], SumY += Found[I], SumXX += Expected[I] * Expected[I], SumXY += Expected[I] * Found[I];
    }
    const double Spread = N * SumXX - SumX * SumX;
    // Without two different expected times no slope can be fitted, so the rate stays 1 and just
    // the latency is removed. Two pairs fit a line exactly and give zero errors; it takes three or
    // more to show any deviation.
    const double Rate = Spread > 0 ? (N * SumXY - SumX * SumY) / Spread : 1;
    const double Latency = N > 0 ? (SumY - Rate * SumX) / N : 0;
    std::vector<double> Errors(Found.size());
    for (std::size_t I = 0; I < Found.size(); ++I)
        Errors[I] = Found[I] - (Latency + Rate * Expected[I]);
    return Errors;
}

double PeakDbfs(const std::vector<std::int16_t>& Samples, int Rate, double FromMs, double ToMs)
{
    // Clamped to the recording, so times outside it shorten the range instead of reading past the
    // samples.
    const auto Index = [&](double Ms) { return std::clamp<std::ptrdiff_t>(std::lround(Ms * Rate / 1000), 0, std::ssize(Samples)); };
    int Peak = 0;
    for (std::ptrdiff_t I = Index(FromMs); I < Index(ToMs); ++I)
        Peak = std::max(Peak, std::abs(int{Samples[I]}));
    // A peak of 16384 gives about -6.02 dB, and -32768 gives 0; zero is set apart because it has
    // no logarithm.
    return Peak == 0 ? -std::numeric_limits<double>::infinity() : 20 * std::log10(Peak / 32768.0);
}

void WriteWav(const std::filesystem::path& Path, const std::vector<std::int16_t>& Samples, int Rate)
{
    std::ofstream File(Path, std::ios::binary);
    // Writes the low byte first, as WAV requires: 0x1234 in two bytes becomes 34 12.
    const auto Put = [&](std::uint32_t Value, int Bytes) {
        for (int I = 0; I < Bytes; ++I)
            File.put(static_cast<char>(Value >> (8 * I)));
    };
    const auto DataBytes = static_cast<std::uint32_t>(Samples.size() * 2);
    File << "RIFF";
    // The size that follows RIFF leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk
    // and 8 for the data header make 36.
    Put(36 + DataBytes, 4);
    File << "WAVEfmt ";
    Put(16, 4), Put(1, 2), Put(1, 2), Put(Rate, 4), Put(Rate * 2, 4), Put(2, 2), Put(16, 2);
    File << "data";
    Put(DataBytes, 4);
    for (const std::int16_t Sample : Samples)
        Put(static_cast<std::uint16_t>(Sample), 2);
}

} // namespace vossik::testing
