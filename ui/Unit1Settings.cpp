// The settings panel of the main window: reading and checking the timing settings, the timing line and the note name.
#include "Unit1.h"

#include "TimingLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>

#include <array>

namespace {

// Indexed by ComboBeatUnit's current row, so the order must match the items CreateControls adds:
// row 1, "4", gives 4.
constexpr std::array BeatUnits{2, 4, 8, 16};
// Paired with ComboDot's rows in the same way: row 2, "1/32", gives 32.
constexpr std::array DotUnits{8, 16, 32};
constexpr std::array<const char*, 12> Names{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// The field's text as an integer; an empty or non-numeric field is an error, not its minimum.
int ParseField(const TSpinEdit* Field, const char* Message)
{
    // The text is parsed instead of taking value(), so an empty field is noticed and a number
    // outside the range still reaches the checks in ReadSettings.
    bool Ok = false;
    const int Value = Field->text().toInt(&Ok);
    if (!Ok)
        throw vossik::EArgumentException(Message);
    return Value;
}

} // namespace

// Throws EArgumentException at the first bad field; ReadSequence shows its text in a box,
// SettingsChange in the timing line.
vossik::TMorseSettings TForm1::ReadSettings()
{
    vossik::TMorseSettings Settings = vossik::DefaultMorseSettings();
    // Morse mode never reads the Musical fields, so a bad entry left there cannot block it.
    if (!RadioMusical->isChecked())
        return Settings;
    Settings.Mode = vossik::TMorseMode::mmMusical;
    Settings.BPM = ParseField(SpinBPM, "Enter a BPM between 20 and 300.");
    if (Settings.BPM < 20 || Settings.BPM > 300)
        throw vossik::EArgumentException("BPM must be between 20 and 300.");
    Settings.BeatsPerBar = ParseField(SpinBeats, "Enter a time signature numerator between 1 and 16.");
    if (Settings.BeatsPerBar < 1 || Settings.BeatsPerBar > 16)
        throw vossik::EArgumentException("The time signature numerator must be between 1 and 16.");
    const int BeatIndex = ComboBeatUnit->currentIndex();
    const int DotIndex = ComboDot->currentIndex();
    // A combo box with no selection reports -1, which must not index the arrays.
    if (BeatIndex < 0 || BeatIndex >= int(BeatUnits.size()) || DotIndex < 0 || DotIndex >= int(DotUnits.size()))
        throw vossik::EArgumentException("Select a time signature and dot length.");
    Settings.BeatDenominator = BeatUnits[BeatIndex];
    Settings.DotDenominator = DotUnits[DotIndex];
    Settings.AlignWordsToBars = CheckAlignWords->isChecked();
    return Settings;
}

// BtnPlayClick and PlaybackFinished call this after changing FPlaying, which locks or unlocks the
// panel.
void TForm1::SettingsChange(QObject*)
{
    RadioMorse->setEnabled(!FPlaying);
    RadioMusical->setEnabled(!FPlaying);
    GroupMusic->setEnabled(RadioMusical->isChecked() && !FPlaying);
    // The timing line doubles as the live check of the Musical fields.
    try {
        // At 120 BPM with 1/32 dots, a quarter is 500000 microseconds, so the dot is 62.5 ms.
        LabelTiming->setText(FormatTimingLine(DotMilliseconds(ReadSettings()), QLocale()));
    } catch (const vossik::EArgumentException& Error) {
        LabelTiming->setText(QString::fromUtf8(Error.what()));
    }
}

void TForm1::SpinEdit1Change(QObject*)
{
    Label3->setText(GetNoteName(SpinEdit1->value()));
    FitToText(Label3);
}

QString TForm1::GetNoteName(int MidiNote)
{
    if (MidiNote < 0 || MidiNote > 127)
        return QStringLiteral("Invalid Note");
    // Note 77 gives 77 % 12 = 5, "F", and 77 / 12 - 1 = 5, so "F5"; note 0 is "C-1".
    return QString::fromLatin1(Names[MidiNote % 12]) + QString::number(MidiNote / 12 - 1);
}
