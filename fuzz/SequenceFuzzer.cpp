// Fuzzes the engine: any UTF-16 text and any settings go through the builder and the MIDI writer, and every promise of the result is checked.
#include "FuzzPromise.h"
#include "MorseEngine.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace vossik;

namespace {

// Mode can hold a byte that no enumerator names; whatever is not mmMusical is checked by the rules
// of plain Morse.
bool IsMusical(const TMorseSettings& Settings) { return Settings.Mode == TMorseMode::mmMusical; }

// The message the builder owes for these settings, or an empty string when it must accept them.
std::string ExpectedSettingsError(const TMorseSettings& S)
{
    // Outside musical mode the other fields may hold anything, and the builder must still accept
    // them.
    if (!IsMusical(S))
        return {};
    // The order of the checks is part of the promise, since only the first failure is reported:
    // BPM 10 with a numerator of 0 must give the BPM message.
    if (S.BPM < 20 || S.BPM > 300)
        return "BPM must be between 20 and 300.";
    if (S.BeatsPerBar < 1 || S.BeatsPerBar > 16)
        return "The time signature numerator must be between 1 and 16.";
    if (S.BeatDenominator != 2 && S.BeatDenominator != 4 && S.BeatDenominator != 8 && S.BeatDenominator != 16)
        return "The time signature denominator must be 2, 4, 8 or 16.";
    if (S.DotDenominator != 8 && S.DotDenominator != 16 && S.DotDenominator != 32)
        return "Dot length must be 1/8, 1/16 or 1/32.";
    return {};
}

// Settings drawn mostly from the accepted values, so that the builder's main paths are reached, and sometimes from anywhere.
TMorseSettings ConsumeSettings(FuzzedDataProvider& Data)
{
    // Half the draws are arbitrary 32-bit values, the rest an entry of the list, which must not be
    // empty because the last index is its size minus one.
    auto Pick = [&Data](std::initializer_list<std::int32_t> Accepted) {
        if (Data.ConsumeBool())
            return Data.ConsumeIntegral<std::int32_t>();
        return *(Accepted.begin() + Data.ConsumeIntegralInRange<std::size_t>(0, Accepted.size() - 1));
    };
    TMorseSettings Settings{};
    Settings.Mode = static_cast<TMorseMode>(Data.ConsumeIntegral<std::uint8_t>());
    Settings.BPM = Data.ConsumeBool() ? Data.ConsumeIntegral<std::int32_t>() : Data.ConsumeIntegralInRange(20, 300);
    Settings.BeatsPerBar = Data.ConsumeBool() ? Data.ConsumeIntegral<std::int32_t>() : Data.ConsumeIntegralInRange(1, 16);
    Settings.BeatDenominator = Pick({2, 4, 8, 16});
    Settings.DotDenominator = Pick({8, 16, 32});
    Settings.AlignWordsToBars = Data.ConsumeBool();
    return Settings;
}

// Called only once the settings are known to be acceptable, so in musical mode the divisions by
// BPM and the denominators cannot meet a zero.
void CheckSequence(const TMorseSequence& Seq, const TMorseSettings& S, std::u16string_view Text)
{
    const bool Musical = IsMusical(S);
    // A whole note is 1920 ticks, so a 1/16 dot lasts 120 and a dash 360; outside musical mode a
    // dot is 64.
    const std::int32_t Dot = Musical ? 1920 / S.DotDenominator : 64;
    if (Musical) {
        // The division drops the fraction: 70 BPM gives 857142 microseconds per quarter note.
        Expect(Seq.TempoMicroseconds == static_cast<std::uint32_t>(60000000 / S.BPM), "musical tempo");
        Expect(Seq.BeatsPerBar == S.BeatsPerBar && Seq.BeatDenominator == S.BeatDenominator, "musical metre");
    } else {
        Expect(Seq.TempoMicroseconds == 500000 && Seq.BeatsPerBar == 4 && Seq.BeatDenominator == 4, "Morse tempo and metre");
    }

    std::size_t Symbols = 0;
    for (char16_t C : Seq.DisplayText) {
        Expect(C == u'.' || C == u'-' || C == u' ' || C == u'/' || C == u'\r' || C == u'\n', "display alphabet");
        Symbols += (C == u'.' || C == u'-');
    }
    Expect(Symbols == Seq.Notes.size(), "one note per display symbol");

    for (std::size_t I = 0; I < Seq.Notes.size(); ++I) {
        const TMorseNote& N = Seq.Notes[I];
        Expect(N.StartTick >= 0, "start not negative");
        Expect(N.DurationTicks == Dot || N.DurationTicks == 3 * Dot, "duration is a dot or a dash");
        // This must pass before the next check indexes DisplayText with the same position.
        Expect(N.DisplayStart >= 0 && static_cast<std::size_t>(N.DisplayStart) < Seq.DisplayText.size(), "display position inside");
        Expect(Seq.DisplayText[N.DisplayStart] == (N.DurationTicks == Dot ? u'.' : u'-'), "display symbol matches tone");
        Expect(N.SourceStart >= 0 && static_cast<std::size_t>(N.SourceStart) < Text.size(), "source position inside");
        if (I > 0) {
            const TMorseNote& P = Seq.Notes[I - 1];
            // Summed in 64 bits, as ticks near the 32-bit limit would overflow. With a dot of 120,
            // a dash starting at 0 lets the next tone start at 480 at the earliest.
            Expect(static_cast<std::int64_t>(P.StartTick) + P.DurationTicks + Dot <= N.StartTick, "a dot between tones");
            // Strictly increasing here, because each note has its own symbol; the source position
            // below may repeat, as the symbols of one letter share it.
            Expect(P.DisplayStart < N.DisplayStart, "display positions increase");
            Expect(P.SourceStart <= N.SourceStart, "source positions never decrease");
        }
    }

    Expect(Seq.LoopTicks >= Seq.TotalTicks, "loop not shorter than a pass");
    if (Seq.Notes.empty()) {
        Expect(Seq.LoopTicks == Seq.TotalTicks, "no notes, no loop rounding");
        return;
    }
    const TMorseNote& Last = Seq.Notes.back();
    Expect(static_cast<std::int64_t>(Last.StartTick) + Last.DurationTicks + 3 * Dot <= Seq.TotalTicks, "trailing gap");
    if (Musical && S.AlignWordsToBars) {
        // Multiplying first keeps this exact: 7/8 gives 7 * 1920 / 8 = 1680 ticks.
        const std::int32_t BarTicks = S.BeatsPerBar * 1920 / S.BeatDenominator;
        Expect(Seq.LoopTicks % BarTicks == 0, "loop is whole bars");
    }
}

// A reader of our own, independent of the writer, for the file that was just saved.
class TMidiReader {
public:
    explicit TMidiReader(std::vector<unsigned char> Bytes) : FBytes(std::move(Bytes)) {}
    // A file that ends too early aborts here instead of being read past its end.
    std::uint32_t Byte() { Expect(FAt < FBytes.size(), "file long enough"); return FBytes[FAt++]; }
    std::uint32_t BE(int Count) { std::uint32_t V = 0; while (Count--) V = V << 8 | Byte(); return V; }
    // Seven bits per byte, high group first, with the top bit set on all but the last: 0x83 0x60
    // gives 3 * 128 + 96 = 480.
    std::uint32_t VLQ()
    {
        std::uint32_t V = 0;
        for (int I = 0; I < 4; ++I) {
            const std::uint32_t B = Byte();
            V = V << 7 | (B & 0x7F);
            if (!(B & 0x80))
                return V;
        }
        Expect(false, "variable-length quantity of at most four bytes");
        return 0;
    }
    bool AtEnd() const { return FAt == FBytes.size(); }

private:
    std::vector<unsigned char> FBytes;
    std::size_t FAt = 0;
};

void CheckFile(const std::string& Path, const TMorseSequence& Seq, std::uint8_t Key)
{
    std::ifstream In(Path, std::ios::binary);
    TMidiReader R({std::istreambuf_iterator<char>(In), {}});
    // Each call moves the reader on, and && runs left to right, so the comparisons must stay in
    // the file's order.
    Expect(R.BE(4) == 0x4D546864 && R.BE(4) == 6 && R.BE(2) == 0 && R.BE(2) == 1 && R.BE(2) == 480, "header chunk");
    Expect(R.BE(4) == 0x4D54726B, "track tag");
    // Steps over the track's length field; the end is established by the last check, which needs
    // the reader to be at the file's end.
    R.BE(4);
    // The tempo field has three bytes. The slowest accepted tempo, 20 BPM, is 3000000 microseconds
    // and fits, so the mask drops nothing.
    Expect(R.VLQ() == 0 && R.BE(3) == 0xFF5103 && R.BE(3) == (Seq.TempoMicroseconds & 0xFFFFFF), "tempo event");
    // The file stores the denominator as a power of two: 8 is halved three times, giving 3.
    std::uint32_t Power = 0;
    for (std::uint32_t D = Seq.BeatDenominator; D > 1; D /= 2)
        ++Power;
    Expect(R.VLQ() == 0 && R.BE(3) == 0xFF5804 && R.Byte() == Seq.BeatsPerBar && R.Byte() == Power && R.BE(2) == 0x1808,
           "time signature event");
    Expect(R.VLQ() == 0 && R.BE(2) == 0xC050, "program change");
    // The file holds the distance from one event to the next; their running sum must land on each
    // note's absolute start and end.
    std::uint64_t Tick = 0;
    for (const TMorseNote& N : Seq.Notes) {
        Tick += R.VLQ();
        Expect(Tick == static_cast<std::uint64_t>(N.StartTick) && R.Byte() == 0x90 && R.Byte() == Key && R.Byte() == 100, "note on");
        Tick += R.VLQ();
        Expect(Tick == static_cast<std::uint64_t>(N.StartTick) + N.DurationTicks && R.Byte() == 0x80 && R.Byte() == Key && R.Byte() == 0,
               "note off");
    }
    Tick += R.VLQ();
    Expect(Tick == static_cast<std::uint64_t>(Seq.TotalTicks) && R.BE(3) == 0xFF2F00 && R.AtEnd(), "end of track");
}

bool HasIntervalOver28Bits(const TMorseSequence& Seq)
{
    // Walks the same intervals the writer stores: previous end to start, start to end, and last
    // end to TotalTicks. Four bytes of seven bits hold at most 0x0FFFFFFF.
    std::int64_t Last = 0;
    for (const TMorseNote& N : Seq.Notes) {
        if (N.StartTick - Last > 0x0FFFFFFF || N.DurationTicks > 0x0FFFFFFF)
            return true;
        Last = static_cast<std::int64_t>(N.StartTick) + N.DurationTicks;
    }
    return Seq.TotalTicks - Last > 0x0FFFFFFF;
}

std::string ScratchPath()
{
    const char* Dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    // The process id keeps fuzzers running side by side from overwriting each other's file.
    return std::string(Dir) + "/vossik-fuzz-" + std::to_string(getpid()) + ".mid";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Bytes, std::size_t Size)
{
    // The order of the Consume calls decides what an input means, so changing it gives saved
    // inputs another meaning.
    FuzzedDataProvider Data(Bytes, Size);
    const TMorseSettings Settings = ConsumeSettings(Data);
    const auto Key = Data.ConsumeIntegral<std::uint8_t>();
    const std::vector<std::uint8_t> Raw = Data.ConsumeRemainingBytes<std::uint8_t>();
    // Two bytes make one unit, low byte first: 0x41 0x04 becomes 0x0441. An odd last byte is
    // dropped, and unpaired surrogates can occur.
    std::u16string Text(Raw.size() / 2, u'\0');
    for (std::size_t I = 0; I < Text.size(); ++I)
        Text[I] = static_cast<char16_t>(Raw[2 * I] | Raw[2 * I + 1] << 8);

    const std::string SettingsError = ExpectedSettingsError(Settings);
    TMorseSequence Seq;
    try {
        Seq = BuildMorseSequence(Text, Settings);
    } catch (const EArgumentException& E) {
        Expect(!SettingsError.empty() && SettingsError == E.what(), "only the first failing check is reported");
        return 0;
    } catch (const EIntOverflow&) {
        // Up to MaxMorseTextLength units the builder must not overflow, whatever the settings.
        Expect(Text.size() > static_cast<std::size_t>(MaxMorseTextLength), "overflow only beyond the promised length");
        return 0;
    }
    Expect(SettingsError.empty(), "invalid musical settings are rejected");
    CheckSequence(Seq, Settings, Text);

    static const std::string Path = ScratchPath();
    try {
        SaveMorseMidi(Path, Seq, Key);
    } catch (const ERangeError& E) {
        // A bad key may come with either message, but with a valid key the interval must really be
        // too long and the message must match.
        Expect(Key > 127 || (HasIntervalOver28Bits(Seq) && std::string(E.what()) == "MIDI event interval is too long."),
               "range errors only for a bad key or a too long interval");
        return 0;
    }
    Expect(Key <= 127, "a key above 127 is refused");
    // The reader's stream is closed when this returns, before the file is removed.
    CheckFile(Path, Seq, Key);
    std::remove(Path.c_str());
    return 0;
}
