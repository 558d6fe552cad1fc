// The settings panel offscreen: the timing line and its messages, the note name and the spin edits.
#include "TestForm.h"
#include "TimingLine.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Drives the settings controls of a freshly shown window and compares the label that reports the
// timing or the first invalid field. Most tests put text straight into the line edits, which
// bypasses the validator, while those about typing send key clicks. The expected timing comes from
// Line, which takes finished strings so that each row states its own rounding and decimal
// separator. The default locale is shared by the whole process, so it has to be set before a
// window is made.
QString Line(const char* Dot, const char* Dash, const char* Gap)
{
    return QStringLiteral("Dot: %1 ms   |   Dash: %2 ms   |   Word gap: at least %3 ms")
        .arg(QLatin1String(Dot), QLatin1String(Dash), QLatin1String(Gap));
}

} // namespace

class TSettingsTests : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and data row, so the German locale set by commaLocale does not leak
    // into the tests after it.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void timingLine_data()
    {
        QTest::addColumn<bool>("Musical");
        QTest::addColumn<QString>("Bpm");
        QTest::addColumn<int>("DotIndex");
        QTest::addColumn<QString>("Expected");
        // The dot is 66.7 here, the dash three dots and the word gap seven. The empty BPM would be
        // an error in Musical mode but must not matter in this one.
        QTest::newRow("Morse, whatever the Musical fields hold") << false << "" << 0 << Line("66.7", "200.0", "466.7");
        QTest::newRow("Musical defaults") << true << "120" << 2 << Line("62.5", "187.5", "437.5");
        // A quarter note lasts 60000 / 120 = 500 ms, so an eighth is 250. Index 0 is 1/8, 1 is
        // 1/16 and 2 is 1/32.
        QTest::newRow("120 BPM, dot 1/8") << true << "120" << 0 << Line("250.0", "750.0", "1750.0");
        QTest::newRow("300 BPM, dot 1/32") << true << "300" << 2 << Line("25.0", "75.0", "175.0");
        // English grouping would give "1,500.0"; the line must show the digits without it.
        QTest::newRow("20 BPM, dot 1/8, no grouping") << true << "20" << 0 << Line("1500.0", "4500.0", "10500.0");
        QTest::newRow("90 BPM, quarter in whole microseconds") << true << "90" << 1 << Line("166.7", "500.0", "1166.7");
        // The quarter is 250 ms and a 1/32 is 31.25, which must become 31.3. Rounding halves to
        // the even digit would give 31.2.
        QTest::newRow("240 BPM, halves round up") << true << "240" << 2 << Line("31.3", "93.8", "218.8");
    }

    void timingLine()
    {
        QFETCH(bool, Musical);
        QFETCH(QString, Bpm);
        QFETCH(int, DotIndex);
        QFETCH(QString, Expected);
        const auto Form = ShownForm();
        (Musical ? Form->RadioMusical : Form->RadioMorse)->click();
        // In the Morse row the group is disabled, but the text can still be set from code.
        EditOf(Form->SpinBPM)->setText(Bpm);
        Form->ComboDot->setCurrentIndex(DotIndex);
        QCOMPARE(Form->LabelTiming->text(), Expected);
        QCOMPARE(Form->GroupMusic->isEnabled(), Musical);
    }

    void messagesInTheirOrder_data()
    {
        QTest::addColumn<QString>("Bpm");
        QTest::addColumn<QString>("Beats");
        QTest::addColumn<int>("BeatUnit");
        QTest::addColumn<QString>("Expected");
        const QString NoBpm = QStringLiteral("Enter a BPM between 20 and 300.");
        const QString BpmRange = QStringLiteral("BPM must be between 20 and 300.");
        // Two kinds of message: "Enter" when the text is no integer, "must be" when it is an
        // integer outside the range.
        QTest::newRow("empty BPM") << "" << "4" << 1 << NoBpm;
        QTest::newRow("decimal BPM") << "12.5" << "4" << 1 << NoBpm;
        QTest::newRow("BPM typed so far: 1") << "1" << "4" << 1 << BpmRange;
        QTest::newRow("BPM typed so far: 12") << "12" << "4" << 1 << BpmRange;
        QTest::newRow("BPM above the range") << "301" << "4" << 1 << BpmRange;
        // Both fields are wrong, but only the first message in the order BPM, numerator, selection
        // is shown.
        QTest::newRow("bad BPM and bad numerator: BPM first") << "19" << "0" << 1 << BpmRange;
        QTest::newRow("empty numerator") << "120" << "" << 1
                                         << QStringLiteral("Enter a time signature numerator between 1 and 16.");
        QTest::newRow("numerator above the range")
            << "120" << "17" << 1 << QStringLiteral("The time signature numerator must be between 1 and 16.");
        // An index of -1 clears the selection of the combo box.
        QTest::newRow("no beat unit") << "120" << "4" << -1 << QStringLiteral("Select a time signature and dot length.");
        QTest::newRow("all valid again") << "120" << "4" << 1 << Line("62.5", "187.5", "437.5");
    }

    void messagesInTheirOrder()
    {
        QFETCH(QString, Bpm);
        QFETCH(QString, Beats);
        QFETCH(int, BeatUnit);
        QFETCH(QString, Expected);
        const auto Form = ShownForm();
        // The fields are only checked in Musical mode, so the mode comes first.
        Form->RadioMusical->click();
        EditOf(Form->SpinBPM)->setText(Bpm);
        EditOf(Form->SpinBeats)->setText(Beats);
        Form->ComboBeatUnit->setCurrentIndex(BeatUnit);
        QCOMPARE(Form->LabelTiming->text(), Expected);
        // The enabled states stay as the mode says, whatever the message.
        QVERIFY(Form->GroupMusic->isEnabled());
        // Invalid input is reported in the label alone, never in a message box.
        QVERIFY(Form->Messages->empty());
    }

    void switchingModesRevalidates()
    {
        const auto Form = ShownForm();
        Form->RadioMusical->click();
        // The empty BPM survives the switch to Morse, which ignores it, and is reported again on
        // the way back.
        EditOf(Form->SpinBPM)->clear();
        Form->RadioMorse->click();
        QVERIFY(!Form->GroupMusic->isEnabled());
        QCOMPARE(Form->LabelTiming->text(), Line("66.7", "200.0", "466.7"));
        Form->RadioMusical->click();
        QCOMPARE(Form->LabelTiming->text(), QStringLiteral("Enter a BPM between 20 and 300."));
    }

    void commaLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The dash is 3 × 1500 and the gap 7 × 1500. German grouping would write "1.500,0", so
        // this also checks that it is off.
        QCOMPARE(FormatTimingLine(1500.0, QLocale()), Line("1500,0", "4500,0", "10500,0"));
        const auto Form = ShownForm();
        QCOMPARE(Form->LabelTiming->text(), Line("66,7", "200,0", "466,7"));
        // The field takes the user's decimal separator while typing, and it is still no integer.
        Form->RadioMusical->click();
        Form->SpinBPM->setFocus();
        EditOf(Form->SpinBPM)->selectAll();
        QTest::keyClicks(EditOf(Form->SpinBPM), QStringLiteral("12,5"));
        QCOMPARE(Form->SpinBPM->text(), QStringLiteral("12,5"));
        QCOMPARE(Form->LabelTiming->text(), QStringLiteral("Enter a BPM between 20 and 300."));
    }

    void noteNames_data()
    {
        QTest::addColumn<int>("Note");
        QTest::addColumn<QString>("Name");
        // The octave is Note / 12 - 1 and the rest picks the name: 77 / 12 is 6 with rest 5,
        // giving F5. Valid notes run from 0 to 127.
        QTest::newRow("77") << 77 << "F5";
        QTest::newRow("60") << 60 << "C4";
        QTest::newRow("21") << 21 << "A0";
        QTest::newRow("108") << 108 << "C8";
        QTest::newRow("0") << 0 << "C-1";
        QTest::newRow("127") << 127 << "G9";
        QTest::newRow("61") << 61 << "C#4";
        QTest::newRow("128") << 128 << "Invalid Note";
        QTest::newRow("-1") << -1 << "Invalid Note";
    }

    void noteNames()
    {
        QFETCH(int, Note);
        QFETCH(QString, Name);
        QCOMPARE(TForm1::GetNoteName(Note), Name);
    }

    void pitchFieldClampsOnlyWhenLeft()
    {
        const auto Form = ShownForm();
        Form->activateWindow();
        // Focus changes reach the controls only in an active window, and the clamping below
        // depends on them.
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
        Form->SpinEdit1->setFocus();
        EditOf(Form->SpinEdit1)->selectAll();
        QTest::keyClicks(EditOf(Form->SpinEdit1), QStringLiteral("2x00"));
        QCOMPARE(Form->SpinEdit1->text(), QStringLiteral("200")); // the letter is refused
        QCOMPARE(Form->Label3->text(), QStringLiteral("Invalid Note"));
        // The label must have grown to hold the longer text.
        QVERIFY(Form->Label3->width() >= Form->Label3->sizeHint().width());
        // Moving the focus away ends the edit, and 200 is brought down to the upper limit of 108.
        Form->Edit1->setFocus();
        QCOMPARE(Form->SpinEdit1->text(), QStringLiteral("108"));
        QCOMPARE(Form->Label3->text(), QStringLiteral("C8"));

        // Without an integer in the field the label names note 21.
        EditOf(Form->SpinEdit1)->clear();
        QCOMPARE(Form->Label3->text(), QStringLiteral("A0"));
        // The field has to gain the focus before it can lose it again, this time with an empty
        // text.
        Form->SpinEdit1->setFocus();
        Form->Edit1->setFocus();
        QCOMPARE(Form->SpinEdit1->text(), QString()); // a text that is no integer is left alone
    }

    void arrowsStepWithinTheRange()
    {
        const auto Form = ShownForm();
        Form->SpinEdit1->stepBy(1);
        QCOMPARE(Form->SpinEdit1->text(), QStringLiteral("78"));
        QCOMPARE(Form->Label3->text(), QStringLiteral("F#5"));
        // From 120 this would reach 1120; the step stops at the upper limit.
        Form->SpinBPM->stepBy(1000);
        QCOMPARE(Form->SpinBPM->value(), 300);
        // Text set from code may lie outside the range. One step down from 40 then lands on 16,
        // not on 39.
        EditOf(Form->SpinBeats)->setText(QStringLiteral("40"));
        Form->SpinBeats->stepBy(-1);
        QCOMPARE(Form->SpinBeats->value(), 16);
    }
};

QTEST_MAIN(TSettingsTests)
#include "SettingsTests.moc"
