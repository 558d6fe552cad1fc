// Fuzzes Morse from sound: any samples at any sample rate and pitch through the whole listener in chunks of
// any size, and any baseband, levels and timing straight into the tone evidence and the letter search; the
// text must stay well formed and every unknown code must be one no sign has.
#include "FuzzPromise.h"
#include "MorseEngine.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

using namespace vossik;

namespace {

// Word gaps are single spaces, never first or doubled; prosigns are closed; unknown codes are dots and dashes.
void CheckHeard(const std::u16string& Text, const std::vector<THeardUnknown>& Unknown)
{
    Expect(Text.empty() || Text.front() != u' ', "no space first");
    Expect(Text.find(u"  ") == std::u16string::npos, "no double space");
    int Open = 0;
    for (const char16_t C : Text) {
        Open += (C == u'<') - (C == u'>');
        Expect(Open == 0 || Open == 1, "prosign brackets nest");
        Expect(C != u'\n' && C != u'\r', "no line breaks");
    }
    Expect(Open == 0, "prosign brackets closed");
    for (const THeardUnknown& Code : Unknown) {
        Expect(!Code.Code.empty() && Code.Code.find_first_not_of(".-") == std::string::npos, "unknown code is dots and dashes");
        Expect(std::isfinite(Code.Seconds) && Code.Seconds >= 0.0, "unknown code has a time");
    }
}

void FuzzSamples(FuzzedDataProvider& Data)
{
    const double Rate = Data.ConsumeBool() ? 8000.0 : double(Data.ConsumeIntegralInRange<int>(1000, 96000));
    TListenSettings Settings;
    if (Data.ConsumeBool())
        Settings.PitchHz = Data.ConsumeFloatingPointInRange<double>(100.0, Rate / 2.0 - 1.0);
    Settings.Alphabet = Data.ConsumeBool() ? TMorseAlphabet::maRussian : TMorseAlphabet::maLatin;
    TMorseListener Listener(Rate, Settings);
    std::u16string Text;
    std::vector<THeardUnknown> Unknown;
    // Bytes become samples; each may repeat, so a short input still makes seconds of keying.
    while (Data.remaining_bytes() > 0) {
        const float Level = float(Data.ConsumeIntegral<std::int8_t>()) / 128.0f;
        const std::size_t Repeat = Data.ConsumeIntegralInRange<std::size_t>(1, 4000);
        const std::vector<float> Chunk(Repeat, Level);
        std::vector<float> Tone(Repeat);
        // Half the chunks are a tone at the level, so the finder and the decision see keyed sound.
        const bool Keyed = Data.ConsumeBool();
        for (std::size_t I = 0; I < Repeat; ++I)
            Tone[I] = Keyed ? Level * float(std::sin(0.5 * double(I))) : Level;
        Listener.Feed(Tone.data(), Tone.size());
        Text += Listener.TakeText();
        for (THeardUnknown& Code : Listener.TakeUnknown())
            Unknown.push_back(std::move(Code));
    }
    Listener.Finish();
    Text += Listener.TakeText();
    for (THeardUnknown& Code : Listener.TakeUnknown())
        Unknown.push_back(std::move(Code));
    CheckHeard(Text, Unknown);
}

void FuzzSearch(FuzzedDataProvider& Data)
{
    TTimingClasses Timing;
    TToneEvidence Evidence(1000.0, 4000);
    TLetterSearch Search(Data.ConsumeBool() ? TMorseAlphabet::maRussian : TMorseAlphabet::maLatin, 0.0);
    TKeyDecision Decision(1000.0);
    std::int64_t Next = 0;
    while (Data.remaining_bytes() > 0) {
        switch (Data.ConsumeIntegralInRange<int>(0, 4)) {
        case 0:
            Timing.AddMark(Data.ConsumeFloatingPointInRange<double>(0.0, 5.0));
            break;
        case 1:
            Timing.AddSpace(Data.ConsumeFloatingPointInRange<double>(0.0, 10.0));
            break;
        case 2:
            Evidence.SetNoise(Data.ConsumeFloatingPointInRange<double>(0.0, 10.0));
            Evidence.SetBlock(Data.ConsumeIntegralInRange<std::int64_t>(0, 500));
            break;
        case 3:
            Decision.Next(Data.ConsumeFloatingPoint<float>());
            break;
        default: {
            // A run of samples at one level, read in steps of any length up to a dot at 60 WPM.
            const std::complex<float> Level(float(Data.ConsumeIntegral<std::int8_t>()) / 128.0f, float(Data.ConsumeIntegral<std::int8_t>()) / 128.0f);
            const double Amplitude = Data.ConsumeFloatingPointInRange<double>(0.0, 2.0);
            const bool Fading = Data.ConsumeBool();
            const std::int64_t Step = Data.ConsumeIntegralInRange<std::int64_t>(1, 20);
            for (int Count = Data.ConsumeIntegralInRange<int>(1, 4000); Count > 0; --Count) {
                Evidence.Add(Level);
                for (; Next <= Evidence.Size(); Next += Step)
                    Search.Step(Next, Evidence, Timing, Amplitude, Fading);
            }
            break;
        }
        }
        Expect(std::isfinite(Timing.Dot()) && Timing.Dot() > 0.0, "dot is a length");
    }
    Search.Finish(Evidence.Size(), Evidence, Timing);
    CheckHeard(Search.TakeText(), Search.TakeUnknown());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Bytes, std::size_t Size)
{
    FuzzedDataProvider Data(Bytes, Size);
    if (Data.ConsumeBool())
        FuzzSamples(Data);
    else
        FuzzSearch(Data);
    return 0;
}
