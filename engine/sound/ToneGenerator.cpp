// The keyed tone of a sequence: silence is zeros, tones are copied from a cache of each length, and only
// tones that overlap a neighbour's ramp or are too long to cache are keyed sample by sample.
#include "ToneGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vossik {

namespace {

// The cache holds tones up to this many frames, and this many frames in all: a few megabytes, however
// long the sequence.
constexpr std::int64_t MaxCachedTone = 1 << 19;
constexpr std::size_t MaxCachedFrames = 1 << 21;
// Directly keyed tones are rendered in floats through a scratch block of this many frames.
constexpr std::size_t ScratchFrames = 4096;

std::int16_t ToSample(float Value)
{
    return static_cast<std::int16_t>(std::lrint(Value * 32767.0f));
}

} // namespace

std::int64_t TickFrame(std::int64_t Tick, std::uint32_t TempoMicroseconds, std::int32_t SampleRate)
{
    // Tick * tempo * rate can pass 64 bits, so the product is taken in 128.
    const unsigned __int128 Product = static_cast<unsigned __int128>(Tick) * TempoMicroseconds * std::uint64_t(SampleRate);
    const unsigned __int128 Divisor = static_cast<unsigned __int128>(MidiPPQ) * 1000000u;
    return static_cast<std::int64_t>((Product + Divisor / 2) / Divisor);
}

TToneGenerator::TToneGenerator(const TMorseSequence& Sequence, const TToneSettings& Settings,
                               std::vector<double> NoteFrequencies)
    : FSequence(Sequence), FSettings(Settings), FTone(Settings), FRise(RiseFrames(Settings)),
      FTotalFrames(TickFrame(std::max(Sequence.TotalTicks, 0), Sequence.TempoMicroseconds, Settings.SampleRate)),
      FNoteFrequencies(std::move(NoteFrequencies)), FScratch(ScratchFrames)
{
    if (!Sequence.Notes.empty())
        FTotalFrames = std::max(FTotalFrames, NoteEdges(Sequence.Notes.size() - 1).Up + FRise);
}

TToneGenerator::TEdges TToneGenerator::NoteEdges(std::size_t Index) const
{
    const TMorseNote& Note = FSequence.Notes[Index];
    const std::int64_t Start = std::max(Note.StartTick, 0);
    const std::int64_t End = Start + std::max(Note.DurationTicks, 0);
    return {TickFrame(Start, FSequence.TempoMicroseconds, FSettings.SampleRate),
            TickFrame(End, FSequence.TempoMicroseconds, FSettings.SampleRate)};
}

double TToneGenerator::NoteFrequency(std::size_t Index) const
{
    return FNoteFrequencies.empty() ? FSettings.FrequencyHz : FNoteFrequencies[Index];
}

void TToneGenerator::KeyDownFor(std::size_t Index)
{
    FTone.SetFrequency(NoteFrequency(Index), FSettings.SampleRate);
    FTone.KeyDown();
}

const std::vector<std::int16_t>& TToneGenerator::CachedTone(std::int64_t Length, double Frequency)
{
    const auto Found = FCache.find({Length, Frequency});
    if (Found != FCache.end())
        return Found->second;
    // The tone is silent here, so it starts at phase zero and every tone of this length and pitch is the same.
    std::vector<float> Samples(static_cast<std::size_t>(Length + FRise));
    FTone.SetFrequency(Frequency, FSettings.SampleRate);
    FTone.KeyDown();
    FTone.Render(Samples.data(), static_cast<std::size_t>(Length));
    FTone.KeyUp();
    FTone.Render(Samples.data() + Length, static_cast<std::size_t>(FRise));
    std::vector<std::int16_t> Tone(Samples.size());
    std::transform(Samples.begin(), Samples.end(), Tone.begin(), ToSample);
    FCachedFrames += Tone.size();
    return FCache.emplace(std::pair{Length, Frequency}, std::move(Tone)).first->second;
}

void TToneGenerator::StartSpan()
{
    FSpanStart = FPos;
    if (FNextNote == FSequence.Notes.size()) {
        FSpan = TSpan::Silence;
        FSpanEnd = FTotalFrames;
        return;
    }
    const TEdges Edges = NoteEdges(FNextNote);
    if (FPos < Edges.Down) {
        FSpan = TSpan::Silence;
        FSpanEnd = Edges.Down;
        return;
    }
    const std::int64_t Length = Edges.Up - Edges.Down;
    const bool EndsInSilence =
        FNextNote + 1 == FSequence.Notes.size() || NoteEdges(FNextNote + 1).Down >= Edges.Up + FRise;
    const double Frequency = NoteFrequency(FNextNote);
    const bool Cacheable = Length + FRise <= MaxCachedTone &&
                           (FCache.count({Length, Frequency}) > 0 || FCachedFrames + std::size_t(Length + FRise) <= MaxCachedFrames);
    if (EndsInSilence && Cacheable) {
        ++FNextNote;
        FSpan = TSpan::Copy;
        FCopy = &CachedTone(Length, Frequency);
        FSpanEnd = FPos + static_cast<std::int64_t>(FCopy->size());
        return;
    }
    FSpan = TSpan::Direct;
    KeyDownFor(FNextNote++);
    FKeyIsDown = true;
    FNextChange = Edges.Up;
    FSpanEnd = FTotalFrames;
}

void TToneGenerator::RenderDirect(std::int16_t* Out, std::size_t Frames)
{
    while (Frames > 0 && FPos < FTotalFrames) {
        // The key goes up at the end of the note it went down for, and down again at the next note's start.
        for (;;) {
            if (FKeyIsDown && FPos >= FNextChange) {
                FTone.KeyUp();
                FKeyIsDown = false;
                FNextChange = FNextNote < FSequence.Notes.size() ? NoteEdges(FNextNote).Down : FTotalFrames;
            } else if (!FKeyIsDown && FNextNote < FSequence.Notes.size() && FPos >= NoteEdges(FNextNote).Down) {
                KeyDownFor(FNextNote);
                FKeyIsDown = true;
                FNextChange = NoteEdges(FNextNote++).Up;
            } else {
                break;
            }
        }
        if (!FKeyIsDown && !FTone.Sounding()) {
            FSpanEnd = FPos; // back to silence and cached tones
            return;
        }
        const std::size_t Chunk = static_cast<std::size_t>(std::min<std::int64_t>(
            {static_cast<std::int64_t>(Frames), static_cast<std::int64_t>(ScratchFrames), FNextChange - FPos,
             FTotalFrames - FPos}));
        FTone.Render(FScratch.data(), Chunk);
        std::transform(FScratch.begin(), FScratch.begin() + static_cast<std::ptrdiff_t>(Chunk), Out, ToSample);
        Out += Chunk;
        Frames -= Chunk;
        FPos += static_cast<std::int64_t>(Chunk);
    }
}

std::size_t TToneGenerator::Render(std::int16_t* Out, std::size_t Frames)
{
    std::size_t Done = 0;
    while (Done < Frames && FPos < FTotalFrames) {
        if (FPos >= FSpanEnd)
            StartSpan();
        if (FSpan == TSpan::Direct) {
            const std::int64_t Before = FPos;
            RenderDirect(Out + Done, Frames - Done);
            Done += static_cast<std::size_t>(FPos - Before);
            continue;
        }
        const std::size_t Chunk =
            static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(Frames - Done), FSpanEnd - FPos));
        if (FSpan == TSpan::Copy)
            std::memcpy(Out + Done, FCopy->data() + (FPos - FSpanStart), Chunk * sizeof(std::int16_t));
        else
            std::memset(Out + Done, 0, Chunk * sizeof(std::int16_t));
        Done += Chunk;
        FPos += static_cast<std::int64_t>(Chunk);
    }
    return Done;
}

} // namespace vossik
