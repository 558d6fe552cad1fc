// Morse from sound: the stages alone (tone finder, key decision, timing classes, letter search) and the
// whole listener on synthesised audio: clean at three speeds, noisy, hand-sent, fading, no Morse at all.
#include "MorseListener.h"
#include "SynthesisedMorse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

using namespace vossik;

namespace {

std::u16string U16(std::string_view Text)
{
    return {Text.begin(), Text.end()};
}

THeardMorse Listen(const std::vector<float>& Samples, const TSynthesis& S, const TListenSettings& Settings = {})
{
    return ListenToSamples(Samples.data(), Samples.size(), S.SampleRate, Settings);
}

// White noise, nothing else.
std::vector<float> Noise(std::size_t Count, std::uint32_t Seed)
{
    std::mt19937 Random(Seed);
    std::normal_distribution<float> Gauss(0.0f, 0.3f);
    std::vector<float> Samples(Count);
    for (float& Sample : Samples)
        Sample = Gauss(Random);
    return Samples;
}

// Three notes at a time, changing every 0.4 s, with soft attacks and decays: music, not Morse.
std::vector<float> Chords(double SampleRate, double Seconds, std::uint32_t Seed)
{
    std::mt19937 Random(Seed);
    std::uniform_int_distribution<int> Key(48, 84);
    std::vector<float> Samples(static_cast<std::size_t>(SampleRate * Seconds));
    const auto ChordLength = static_cast<std::size_t>(0.4 * SampleRate);
    for (std::size_t Start = 0; Start < Samples.size(); Start += ChordLength) {
        const double Notes[3] = {440.0 * std::exp2((Key(Random) - 69) / 12.0), 440.0 * std::exp2((Key(Random) - 69) / 12.0),
                                 440.0 * std::exp2((Key(Random) - 69) / 12.0)};
        for (std::size_t I = Start; I < std::min(Samples.size(), Start + ChordLength); ++I) {
            const double T = double(I - Start) / SampleRate;
            const double Envelope = std::min(1.0, T / 0.02) * std::exp(-3.0 * T);
            double Sum = 0.0;
            for (const double Hz : Notes)
                Sum += std::sin(2.0 * std::numbers::pi * Hz * T) + 0.3 * std::sin(4.0 * std::numbers::pi * Hz * T);
            Samples[I] = float(0.2 * Envelope * Sum);
        }
    }
    return Samples;
}

} // namespace

TEST(ToneFinder, FindsThePitchOfAKeyedToneAtAnyRate)
{
    for (const auto& [Rate, Pitch] : {std::pair{8000.0, 450.0}, {11025.0, 733.0}, {44100.0, 950.0}, {48000.0, 1400.0}}) {
        TSynthesis S;
        S.SampleRate = Rate;
        S.PitchHz = Pitch;
        S.SnrDb = 0.0;
        const std::vector<float> Samples = SynthesiseMorse("PARIS PARIS", S);
        TToneFinder Finder(Rate);
        Finder.Feed(Samples.data(), Samples.size());
        EXPECT_NEAR(Finder.Pitch(), Pitch, 2.0) << Rate << " Hz";
    }
}

TEST(ToneFinder, FindsNoToneInNoiseOrMusic)
{
    const std::vector<float> Hiss = Noise(8000 * 10, 7), Music = Chords(8000.0, 10.0, 3);
    for (const std::vector<float>* Samples : {&Hiss, &Music}) {
        TToneFinder Finder(8000.0);
        Finder.Feed(Samples->data(), Samples->size());
        EXPECT_EQ(Finder.Pitch(), 0.0);
    }
}

TEST(KeyDecision, FollowsAFadingSignalAndKeepsUpInNoiseAlone)
{
    // An envelope keyed on and off every 50 samples, its level falling 12 dB and back, over a floor.
    TKeyDecision Decision(1000.0);
    int Wrong = 0;
    for (int I = 0; I < 4000; ++I) {
        const bool Down = (I / 50) % 2 == 1;
        const float Level = float(std::pow(10.0, -0.6 * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * I / 4000.0))));
        const bool Heard = Decision.Next((Down ? Level : 0.0f) + 0.02f);
        Wrong += I > 200 && I % 50 > 10 && Heard != Down;
    }
    EXPECT_EQ(Wrong, 0);
    // A flat envelope never keys.
    TKeyDecision Flat(1000.0);
    bool AnyDown = false;
    for (int I = 0; I < 4000; ++I)
        AnyDown = Flat.Next(0.1f + 0.01f * float(I % 7)) || AnyDown;
    EXPECT_FALSE(AnyDown);
}

TEST(TimingClasses, LearnFarnsworthSpacingFromTheRuns)
{
    // 25 WPM letters (dot 48 ms) spaced as at 12 WPM: letter gaps 555 ms, word gaps 1295 ms.
    TTimingClasses Timing;
    for (int Letter = 0; Letter < 30; ++Letter) {
        for (const double Mark : {0.048, 0.144, 0.048}) {
            Timing.AddMark(Mark);
            Timing.AddSpace(0.048);
        }
        Timing.AddSpace(Letter % 5 == 4 ? 1.295 : 0.555);
    }
    EXPECT_TRUE(Timing.Warm(24));
    EXPECT_NEAR(Timing.Dot(), 0.048, 0.002);
    EXPECT_GT(Timing.MarkScore(0.15, true), Timing.MarkScore(0.15, false));
    EXPECT_GT(Timing.SpaceScore(0.5, TGapClass::gcLetter), Timing.SpaceScore(0.5, TGapClass::gcWord));
    EXPECT_GT(Timing.SpaceScore(0.5, TGapClass::gcLetter), Timing.SpaceScore(0.5, TGapClass::gcElement));
    EXPECT_GT(Timing.SpaceScore(1.2, TGapClass::gcWord), Timing.SpaceScore(1.2, TGapClass::gcLetter));
}

TEST(LetterSearch, PrintsProsignsInBracketsAndUnknownCodesAsQuestionMarks)
{
    // Codes keyed on a clean baseband at 1000 samples a second, a dot of 60 ('_' is a gap inside a letter,
    // ' ' one between letters, '/' one between words), read by the search over the tone's evidence.
    const auto Read = [](std::string_view Codes, TMorseAlphabet Alphabet) {
        TTimingClasses Timing;
        std::vector<std::complex<float>> Baseband(500);
        for (const char C : Codes) {
            const int Units = C == '-' || C == ' ' ? 3 : C == '/' ? 7 : 1;
            Baseband.insert(Baseband.end(), std::size_t(60 * Units), C == '.' || C == '-' ? 1.0f : 0.0f);
            if (C == '.' || C == '-')
                Timing.AddMark(0.06 * Units);
            else
                Timing.AddSpace(0.06 * Units);
        }
        Baseband.resize(Baseband.size() + 1000);
        TToneEvidence Evidence(1000.0, 4000);
        Evidence.SetNoise(0.01);
        Evidence.SetBlock(60);
        TLetterSearch Search(Alphabet, 0.0);
        for (const std::complex<float> Sample : Baseband) {
            Evidence.Add(Sample);
            if (Evidence.Size() % 8 == 0)
                Search.Step(Evidence.Size(), Evidence, Timing, 1.0, false);
        }
        Search.Finish(Evidence.Size(), Evidence, Timing);
        return std::pair(Search.TakeText(), Search.TakeUnknown());
    };
    const auto [Text, Unknown] = Read("._._._-_._-/._._-_-_._-/-_._-", TMorseAlphabet::maLatin);
    EXPECT_EQ(Text, u"<SK> ? K");
    ASSERT_EQ(Unknown.size(), 1u);
    EXPECT_EQ(Unknown[0].Code, "..--.-");
    EXPECT_NEAR(Unknown[0].Seconds, 0.5 + 0.06 * 22, 0.01);
    EXPECT_EQ(HeardUnknownMessage({12.34, "..--.-"}), "Unknown Morse code \"..--.-\" at 12.3 s.");
    // The Russian alphabet gives the text decoder's Russian letters.
    EXPECT_EQ(Read("._-_-/-_-_-/-_._.", TMorseAlphabet::maRussian).first, u"В О Д");
}

TEST(MorseListener, ReadsCleanAudioAtThreeSpeeds)
{
    for (const double Wpm : {8.0, 25.0, 50.0}) {
        TSynthesis S;
        S.Wpm = Wpm;
        S.SampleRate = 11025.0;
        S.PitchHz = 620.0;
        const std::string Text = Wpm < 10 ? "CQ DE VK2 73" : "CQ CQ DE PA3XYZ PSE K 599 TU 73";
        const THeardMorse Heard = Listen(SynthesiseMorse(Text, S), S);
        EXPECT_EQ(Heard.Text, U16(Text)) << Wpm << " WPM";
        EXPECT_TRUE(Heard.Unknown.empty());
    }
}

TEST(MorseListener, ReadsNoisyHandSentAndFadingAudio)
{
    // Ten groups each; the weak and the fading signal are files the decoder used to read a third and half
    // of wrong, its marks weighed by hard decisions and its levels following fades too slowly.
    struct TCase {
        const char* Name;
        double SnrDb, HandJitter, FadeDb;
        std::uint32_t Seed;
        double PitchHz, SampleRate, MaxErrorRate;
    };
    for (const TCase& Case : {TCase{"0 dB", 0.0, 0.0, 0.0, 11, 780.0, 8000.0, 0.01},
                              TCase{"hand-sent at +10 dB", 10.0, 0.12, 0.0, 5, 780.0, 8000.0, 0.03},
                              TCase{"-9 dB", -9.0, 0.0, 0.0, 701, 841.07, 22050.0, 0.1},
                              TCase{"fading 12 dB at +3 dB", 3.0, 0.0, 12.0, 1204, 476.71, 48000.0, 0.05}}) {
        TSynthesis S;
        S.SnrDb = Case.SnrDb;
        S.HandJitter = Case.HandJitter;
        S.HandDrift = Case.HandJitter;
        S.FadeDb = Case.FadeDb;
        S.PitchHz = Case.PitchHz;
        S.SampleRate = Case.SampleRate;
        S.Seed = Case.Seed;
        const std::string Text = RandomGroups(10, Case.Seed);
        const THeardMorse Heard = Listen(SynthesiseMorse(Text, S), S);
        EXPECT_LE(CharacterErrorRate(U16(Text), Heard.Text), Case.MaxErrorRate) << Case.Name;
    }
}

TEST(MorseListener, HearsNothingInSilenceNoiseOrMusic)
{
    const std::vector<float> Silence(16000 * 20, 0.0f), Hiss = Noise(16000 * 20, 9), Music = Chords(16000.0, 20.0, 4);
    for (const std::vector<float>* Samples : {&Silence, &Hiss, &Music}) {
        const THeardMorse Heard = ListenToSamples(Samples->data(), Samples->size(), 16000.0, {});
        EXPECT_EQ(Heard.Text.find_first_not_of(u"? "), std::u16string::npos) << std::string(Heard.Text.begin(), Heard.Text.end());
    }
}

TEST(MorseListener, StreamsEachWordWithinAboutAWordGapAndTakesAGivenPitch)
{
    // Two signals at once: the weaker one at a fixed pitch is read, the stronger one ignored.
    TSynthesis Strong, Weak;
    Strong.PitchHz = 500.0;
    Weak.PitchHz = 900.0;
    Weak.Wpm = 18.0;
    std::vector<float> Samples = SynthesiseMorse("EEEEE TTTTT EEEEE TTTTT", Strong);
    const std::vector<float> Wanted = SynthesiseMorse("HELLO WORLD", Weak);
    Samples.resize(std::max(Samples.size(), Wanted.size()), 0.0f);
    for (std::size_t I = 0; I < Wanted.size(); ++I)
        Samples[I] = 0.6f * Samples[I] + 0.3f * Wanted[I];
    EXPECT_EQ(ListenToSamples(Samples.data(), Samples.size(), 8000.0, {.PitchHz = 900.0}).Text, u"HELLO WORLD");

    // Fed in small blocks, once the timing is learned (two words), "HELLO" is out when the first dot of
    // "WORLD" has been heard: a word gap after its end. PARIS and its gap are 50 units, HELLO 49, the gap 7.
    const std::vector<float> Stream = SynthesiseMorse("PARIS PARIS HELLO WORLD", Weak);
    TMorseListener Listener(8000.0, {.PitchHz = 900.0});
    std::u16string Text;
    const auto WorldStarts = static_cast<std::size_t>((0.5 + 1.2 / 18.0 * (2 * 50 + 49 + 7 + 3)) * 8000.0);
    for (std::size_t Start = 0; Start < WorldStarts; Start += 160) {
        Listener.Feed(Stream.data() + Start, std::min<std::size_t>(160, WorldStarts - Start));
        Text += Listener.TakeText();
    }
    EXPECT_EQ(Text, u"PARIS PARIS HELLO");
}

TEST(MorseListener, LiveInputPrintsFromTheFirstFewMarks)
{
    // A clear tone heard live, fed 50 ms at a time: the letters start once the first two or three are
    // heard, not after a score of marks (PARIS alone has fourteen), and the first estimate of the timing,
    // refined as it goes, reads everything right.
    TSynthesis S;
    const std::vector<float> Stream = SynthesiseMorse("PARIS PARIS PARIS", S);
    TMorseListener Listener(8000.0, {.Live = true});
    std::u16string Text;
    double FirstLetterAt = 0.0;
    for (std::size_t Start = 0; Start < Stream.size(); Start += 400) {
        Listener.Feed(Stream.data() + Start, std::min<std::size_t>(400, Stream.size() - Start));
        Text += Listener.TakeText();
        if (FirstLetterAt == 0.0 && !Text.empty())
            FirstLetterAt = double(Start + 400) / 8000.0;
    }
    Listener.Finish();
    Text += Listener.TakeText();
    // P, A and R take 0.5 + 1.2 / 20 * 27 seconds; PARIS and its word gap 3.5 seconds.
    EXPECT_GT(FirstLetterAt, 0.0);
    EXPECT_LT(FirstLetterAt, 2.6);
    EXPECT_EQ(Text, u"PARIS PARIS PARIS");
}
