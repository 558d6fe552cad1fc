// Writes a Morse sequence as a format-0 Standard MIDI File: one track, one key, program 80.
#include "CheckedMath.h"
#include "MidiFileWriter.h"
#include "SafeFileWriter.h"

#include <string_view>

namespace vossik {

namespace {

// The byte writers append to an in-memory stream, so every check runs before the disk is touched.
using TByteStream = std::string;

void WriteByte(TByteStream& Stream, std::uint8_t Value)
{
    Stream.push_back(static_cast<char>(Value));
}

void WriteBE16(TByteStream& Stream, std::uint16_t Value)
{
    WriteByte(Stream, static_cast<std::uint8_t>(Value >> 8));
    WriteByte(Stream, static_cast<std::uint8_t>(Value));
}

void WriteBE32(TByteStream& Stream, std::uint32_t Value)
{
    for (int Shift = 24; Shift >= 0; Shift -= 8)
        WriteByte(Stream, static_cast<std::uint8_t>(Value >> Shift));
}

void WriteVLQ(TByteStream& Stream, std::uint32_t Value)
{
    if (Value > 0x0FFFFFFF)
        throw ERangeError("MIDI event interval is too long.");
    std::uint8_t Bytes[4];
    int I = 3;
    Bytes[I] = Value & 0x7F;
    Value >>= 7;
    while (Value != 0) {
        Bytes[--I] = static_cast<std::uint8_t>((Value & 0x7F) | 0x80);
        Value >>= 7;
    }
    Stream.append(reinterpret_cast<const char*>(Bytes + I), static_cast<std::size_t>(4 - I));
}

void WriteTag(TByteStream& Stream, std::string_view Tag)
{
    Stream.append(Tag);
}

// The exponent of the largest power of two not above the denominator, as the time signature stores it.
std::uint8_t DenominatorPower(std::uint8_t Denominator)
{
    std::uint8_t Power = 0;
    while (Denominator > 1) {
        Denominator /= 2;
        ++Power;
    }
    return Power;
}

TByteStream BuildTrack(const TMorseSequence& Sequence, std::uint8_t Note, std::uint8_t Program)
{
    TByteStream Track;
    Track.reserve(22 + 14 * Sequence.Notes.size()); // a note takes at most 14 bytes

    const std::uint32_t Tempo = Sequence.TempoMicroseconds;
    WriteVLQ(Track, 0);
    WriteByte(Track, 0xFF); // Set Tempo, bits 23-0 of the microseconds per quarter note
    WriteByte(Track, 0x51);
    WriteByte(Track, 3);
    WriteByte(Track, static_cast<std::uint8_t>(Tempo >> 16));
    WriteBE16(Track, static_cast<std::uint16_t>(Tempo));

    WriteVLQ(Track, 0);
    WriteByte(Track, 0xFF); // Time Signature
    WriteByte(Track, 0x58);
    WriteByte(Track, 4);
    WriteByte(Track, Sequence.BeatsPerBar);
    WriteByte(Track, DenominatorPower(Sequence.BeatDenominator));
    WriteByte(Track, 24); // MIDI clocks per metronome click
    WriteByte(Track, 8);  // notated 32nd notes per quarter note

    WriteVLQ(Track, 0);
    WriteByte(Track, 0xC0); // Program Change, channel 1
    WriteByte(Track, Program);

    std::uint32_t LastTick = 0;
    for (const TMorseNote& Item : Sequence.Notes) {
        const auto StartTick = CheckedCast<std::uint32_t>(Item.StartTick);
        const auto EndTick = CheckedCast<std::uint32_t>(CheckedAdd(Item.StartTick, Item.DurationTicks));
        WriteVLQ(Track, CheckedSub(StartTick, LastTick));
        WriteByte(Track, 0x90); // Note On, channel 1
        WriteByte(Track, Note);
        WriteByte(Track, MorseVelocity);
        WriteVLQ(Track, CheckedSub(EndTick, StartTick));
        WriteByte(Track, 0x80); // Note Off, channel 1
        WriteByte(Track, Note);
        WriteByte(Track, 0);
        LastTick = EndTick;
    }

    WriteVLQ(Track, CheckedSub(static_cast<std::uint32_t>(Sequence.TotalTicks), LastTick));
    WriteByte(Track, 0xFF); // End of Track
    WriteByte(Track, 0x2F);
    WriteByte(Track, 0);
    return Track;
}

} // namespace

std::string BuildMorseMidi(const TMorseSequence& Sequence, std::uint8_t Note, std::uint8_t Program)
{
    // A key above 127 would be read as a status byte and corrupt the file.
    if (Note > 127)
        throw ERangeError("MIDI note must be between 0 and 127.");
    const TByteStream Track = BuildTrack(Sequence, Note, Program);

    TByteStream File;
    File.reserve(22 + Track.size());
    WriteTag(File, "MThd");
    WriteBE32(File, 6);
    WriteBE16(File, 0); // format 0
    WriteBE16(File, 1); // one track
    WriteBE16(File, MidiPPQ);
    WriteTag(File, "MTrk");
    WriteBE32(File, CheckedCast<std::uint32_t>(Track.size()));
    File += Track;
    return File;
}

void SaveMorseMidi(const std::filesystem::path& FileName, const TMorseSequence& Sequence, std::uint8_t Note,
                   std::uint8_t Program)
{
    SaveFileContents(FileName, {BuildMorseMidi(Sequence, Note, Program)});
}

} // namespace vossik
