// vossik-cli's practice text: options turned into the practice room's material, length and timing.
#include "PracticeText.h"

#include "CopyHistory.h"
#include "TextDecoding.h"
#include "TextSource.h"

#include <cmath>
#include <random>

namespace vossik {

namespace {

// Turns the parsed practice options into what the generators need: the material to draw from, how
// much of it, the sending speed and the stations that interfere. Practice history enters first, by
// writing a lesson number and miss rates into the options themselves; the groups are then built
// from those changed options and a seed. The same seed can also drive the audio settings, so a run
// is repeated by passing it again.
constexpr double DefaultPracticeMinutes = 1;
// A character never missed keeps this weight; one always missed is drawn this much more often besides.
constexpr double WeightFloor = 1, WeightPerMissRate = 4;

// Each character's weight by how often the history shows it missed, or none when nothing was missed.
std::vector<double> MissWeights(std::u16string_view Characters, const std::map<std::string, double>& MissRates)
{
    std::vector<double> Weights;
    bool AnyMissed = false;
    for (const char16_t Unit : Characters) {
        // The rates are keyed by the character's UTF-8 text; one the history does not hold counts
        // as never missed.
        const auto Rate = MissRates.find(EncodeUtf8(std::u16string(1, Unit)));
        const double Missed = Rate == MissRates.end() ? 0 : Rate->second;
        AnyMissed = AnyMissed || Missed > 0;
        // A miss rate of 0.5 gives 1 + 4 * 0.5 = 3, and a rate of 1 gives 5, against 1 for a
        // character never missed.
        Weights.push_back(WeightFloor + WeightPerMissRate * Missed);
    }
    return AnyMissed ? Weights : std::vector<double>{};
}

// The first choice set wins: Koch, character set, callsigns, then words. The last branch
// dereferences WordFile unchecked, so it must be set when nothing else is; KochAuto alone does not
// count until ApplyPracticeHistory has turned it into a lesson.
TPracticeMaterial MaterialOf(const TCliOptions& Options, std::istream& In)
{
    const TPracticeOptions& Practice = Options.Practice;
    TPracticeMaterial Material;
    Material.GroupSize = Practice.GroupSize;
    if (Practice.Koch) {
        Material.Characters = KochLesson(KochOrder(DecodeUtf8(Practice.KochOrder)), *Practice.Koch);
    } else if (Practice.Characters) {
        Material.Characters = CheckedCharacterSet(DecodeUtf8(*Practice.Characters), "The character set");
    }
    if (!Material.Characters.empty()) {
        Material.Weights = MissWeights(Material.Characters, Practice.MissRates);
    } else if (Practice.Callsigns) {
        Material.Kind = TPracticeKind::Callsigns;
    } else {
        Material.Kind = TPracticeKind::Words;
        const std::string& File = *Practice.WordFile;
        Material.Words = File.empty() ? BuiltinWords(Options.Alphabet == TMorseAlphabet::maRussian ? TWordLanguage::Russian
                                                                                                    : TWordLanguage::English)
                                      : ParseWordList(ReadText(std::nullopt, File, In, EncodeLimit), File);
    }
    return Material;
}

} // namespace

bool UsesPracticeHistory(const TPracticeOptions& Practice)
{
    return Practice.Koch || Practice.KochAuto || Practice.Characters;
}

void ApplyPracticeHistory(TCliOptions& Options, const TCopyHistory& History)
{
    TPracticeOptions& Practice = Options.Practice;
    if (!UsesPracticeHistory(Practice))
        return;
    if (Practice.KochAuto)
        Practice.Koch = NextKochLesson(History, static_cast<int>(KochOrder(DecodeUtf8(Practice.KochOrder)).size()));
    // A given seed has to repeat its groups, so rates that change with the history are left out.
    if (!Practice.Seed)
        Practice.MissRates = MissRates(History);
}

std::uint64_t NewSeed()
{
    std::random_device Device;
    // Each draw gives 32 bits. The first is widened before the shift, as shifting a 32-bit value
    // by 32 is undefined.
    return (std::uint64_t{Device()} << 32) ^ Device();
}

TMorseTiming CliTiming(const TCliOptions& Options)
{
    return {Options.WPM, Options.FarnsworthWPM, Options.RampMinutes};
}

std::vector<std::u16string> MakePracticeGroups(const TCliOptions& Options, std::uint64_t Seed, const TMorseTiming& Timing,
                                               std::istream& In)
{
    const TPracticeOptions& Practice = Options.Practice;
    TPracticeLength Length;
    // A group count takes precedence over minutes, and the default applies only when neither is
    // given.
    if (Practice.Groups)
        Length.Groups = *Practice.Groups;
    else
        Length.Minutes = Practice.Minutes.value_or(DefaultPracticeMinutes);
    return PracticeGroups(MaterialOf(Options, In), Seed, Length, Timing);
}

namespace {

std::vector<TQrmSignal> QrmSignals(std::int32_t Count, std::uint64_t Seed, double ToneHz)
{
    std::vector<TQrmSignal> Signals;
    for (const TQrmStationPlan& Plan : PlanQrmStations(Count, Seed)) {
        TQrmSignal Signal;
        Signal.Sequence = TimedMorseSequence(Plan.Text, DefaultMorseSettings(), {Plan.WPM, {}, {}});
        Signal.FrequencyHz = ToneHz + Plan.OffsetHz;
        // Mirrors a station from below the tone to above it: a 500 Hz tone with an offset of -480
        // gives 20 Hz, which becomes 980 Hz if 20 is under MinToneHz.
        if (Signal.FrequencyHz < MinToneHz)
            Signal.FrequencyHz = ToneHz + std::abs(Plan.OffsetHz);
        Signal.LevelDb = Plan.LevelDb;
        Signal.DelaySeconds = Plan.DelaySeconds;
        Signals.push_back(std::move(Signal));
    }
    return Signals;
}

} // namespace

TAudioSettings SeededAudio(const TCliOptions& Options, std::uint8_t Note, std::uint64_t Seed)
{
    TAudioSettings Audio = Options.Audio;
    Audio.Seed = Seed;
    // Offsets need a real frequency, so a ToneHz of 0 is replaced by the note's own.
    if (Options.QrmStations != 0)
        Audio.Band.Qrm = QrmSignals(Options.QrmStations, Seed, Audio.ToneHz != 0 ? Audio.ToneHz : NoteFrequency(Note));
    return Audio;
}

} // namespace vossik
