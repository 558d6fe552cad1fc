// The commands offscreen: Save to MIDI read back by midicsv, the save dialog and the message boxes, Play/Stop and
// looping on a recording output, failures, the self-test.
#include "TestForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

using vossik::testing::TMidiCall;

namespace {

// Compared after masking with 0xF0, since the low four bits of a status byte carry the channel.
constexpr std::uint32_t NoteOnStatus = 0x90;

// The file as midicsv, an independent reader, lists it.
QString Midicsv(const QString& FileName)
{
    QProcess Process;
    Process.start(QStringLiteral("midicsv"), {FileName});
    // A program that is missing, hangs for ten seconds or exits with an error yields its message
    // in place of a listing. The callers' comparisons then fail, and those that print the listing
    // show why.
    if (!Process.waitForFinished(10000) || Process.exitCode() != 0)
        return QStringLiteral("midicsv failed: ") + QString::fromLocal8Bit(Process.readAllStandardError());
    return QString::fromLocal8Bit(Process.readAllStandardOutput());
}

// Collects the keys in file order, repeats included, so one comparison checks both the pitch and
// the number of notes. A note on another channel than 0 or with another velocity than 100 does not
// match and shows up as a missing key.
QStringList NoteOnKeys(const QString& Csv)
{
    QStringList Keys;
    static const QRegularExpression NoteOn(QStringLiteral(R"(Note_on_c, 0, (\d+), 100)"));
    for (auto Match = NoteOn.globalMatch(Csv); Match.hasNext();)
        Keys << Match.next().captured(1);
    return Keys;
}

int NoteOns(const vossik::testing::TMidiRecording& Recording)
{
    // Kept in one variable so that both iterators below belong to the same list, even while
    // playback goes on recording.
    const auto Events = Recording.Events();
    return int(std::count_if(Events.cbegin(), Events.cend(), [](const auto& Event) {
        // Events other than Send are ruled out first, as their Message need not hold a MIDI
        // status.
        return Event.Call == TMidiCall::Send && (Event.Message & 0xF0) == NoteOnStatus;
    }));
}

void SetMusical(TTestForm& Form, const QString& Bpm)
{
    Form.RadioMusical->click();
    // Typed into the field's editor rather than set as a value, so that a test can leave it empty
    // or out of range.
    EditOf(Form.SpinBPM)->setText(Bpm);
}

// Whether the dialog's file list shows a file, with its date read, and each column is as wide as
// its title and everything under it.
bool ColumnsShowEverything(const QFileDialog& Dialog)
{
    const auto* View = Dialog.findChild<QTreeView*>();
    // Column 3 is the date. While the folder is still empty in the model the index is invalid and
    // its text empty, so the caller's polling tries again.
    const QModelIndex Date = View->model()->index(0, 3, View->rootIndex());
    if (Date.data().toString().isEmpty())
        return false;
    const QHeaderView* Header = View->header();
    // QTreeView makes sizeHintForColumn protected, while the base class offers it publicly; hence
    // the base pointer.
    const QAbstractItemView* Items = View;
    for (int Column = 0; Column < Header->count(); ++Column) {
        if (Header->sectionSize(Column) < std::max(Items->sizeHintForColumn(Column), Header->sectionSizeHint(Column)))
            return false;
    }
    return Header->count() == 4; // name, size, type, date
}

// Runs Answer on the dialog or box that the window is about to show modally.
void WhenShown(std::function<void(QWidget&)> Answer)
{
    // The zero timer fires once an event loop runs, which is the dialog's own loop. So this must
    // be called before the dialog is opened, and whatever Answer captures by reference must live
    // until the dialog closes. Answer has to close it, or the call that opened it never returns.
    QTimer::singleShot(0, [Answer = std::move(Answer)] {
        if (QWidget* Modal = QApplication::activeModalWidget())
            Answer(*Modal);
    });
}

} // namespace

// Qt Test runs the private slots in order, with init before each test and a _data slot feeding
// rows to the test of the same name. The tests build a fresh form, fill its fields, click its
// buttons and then read what the form recorded: messages, save requests, players created and MIDI
// events.
class TCommandTests : public QObject {
    Q_OBJECT
private slots:
    // The real save dialog keeps its state among the test's settings, not the user's.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Set before the form is created, because widgets take the default locale when they are
    // constructed.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void rejectedInput_data()
    {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QString>("Bpm"); // empty: Morse mode
        QTest::addColumn<QString>("Expected");
        const QString NoText = QStringLiteral("Enter text to encode.");
        QTest::newRow("blanks and line breaks") << " \t\r\n \n" << "" << NoText;
        QTest::newRow("nothing in the table")
            << QStringLiteral("你好") << ""
            << QStringLiteral("No supported characters. Use Latin or Russian letters, digits or punctuation.");
        // The dash stands for an empty BPM field, since an empty string in this column already
        // means Morse mode.
        QTest::newRow("Musical with an empty BPM") << "SOS" << "-" << QStringLiteral("Enter a BPM between 20 and 300.");
        QTest::newRow("Musical with BPM out of range") << "SOS" << "400"
                                                       << QStringLiteral("BPM must be between 20 and 300.");
    }

    void rejectedInput()
    {
        QFETCH(QString, Text);
        QFETCH(QString, Bpm);
        QFETCH(QString, Expected);
        // Save and Play must refuse the same input with the same message. Each gets its own form,
        // so that the counts below come from a single click.
        for (const bool Save : {true, false}) {
            const auto Form = ShownForm();
            Form->Edit1->setPlainText(Text);
            if (!Bpm.isEmpty())
                SetMusical(*Form, Bpm == QStringLiteral("-") ? QString() : Bpm);
            // A file name is ready, so input that slipped through would be saved and reported, not
            // mistaken for a cancelled dialog.
            Form->SaveAnswer = QStringLiteral("/tmp/never-written.mid");
            (Save ? Form->Button1 : Form->BtnPlay)->click();
            // Exactly one message, and an information message rather than an error.
            QCOMPARE(*Form->Messages, (std::vector<TShownMessage>{{false, Expected}}));
            // The input is checked before a file name is asked for and before a player is made.
            QCOMPARE(Form->SaveAsked, 0);
            QCOMPARE(Form->PlayersCreated, 0);
            QVERIFY(HasIdleLook(*Form));
        }
    }

    void saveWritesAFileMidicsvReads()
    {
        QTemporaryDir Dir;
        const auto Form = ShownForm();
        Form->Edit1->setPlainText(QStringLiteral("SOS"));
        SetMusical(*Form, QStringLiteral("90"));
        EditOf(Form->SpinBeats)->setText(QStringLiteral("6"));
        // Index 2 selects eighths as the beat unit, which the time signature below confirms.
        Form->ComboBeatUnit->setCurrentIndex(2);
        Form->SpinEdit1->setValue(60);
        Form->SaveAnswer = Dir.filePath(QStringLiteral("sos.mid"));
        Form->Button1->click();
        QCOMPARE(*Form->Messages, (std::vector<TShownMessage>{{false, "Saved: " + Dir.filePath("sos.mid")}}));

        const QString Csv = Midicsv(Dir.filePath(QStringLiteral("sos.mid")));
        // Format 0, one track, 480 ticks to the quarter note.
        QVERIFY2(Csv.contains(QStringLiteral("Header, 0, 1, 480")), qPrintable(Csv));
        // Microseconds per quarter note: 60,000,000 / 90 = 666,666.67, with the fraction cut off.
        QVERIFY2(Csv.contains(QStringLiteral("Tempo, 666666")), qPrintable(Csv));
        // MIDI stores the denominator as a power of two, so 6 and 3 mean 6/8 (2 to the power 3 is
        // 8).
        QVERIFY2(Csv.contains(QStringLiteral("Time_signature, 6, 3,")), qPrintable(Csv));
        QVERIFY2(Csv.contains(QStringLiteral("Program_c, 0, 80")), qPrintable(Csv));
        // SOS is three dots, three dashes and three dots: nine notes, all on the key chosen above.
        QCOMPARE(NoteOnKeys(Csv), QStringList(9, QStringLiteral("60")));
    }

    // A pitch typed beyond the range and not yet clamped reaches the file as the nearer bound.
    void savedPitchIsClampedToTheRange_data()
    {
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<QString>("Key");
        QTest::newRow("above the range") << "200" << "108";
        // 333 cut to a byte would be 77, a key inside the range, so this row catches a narrowing
        // done before the clamp.
        QTest::newRow("above a byte") << "333" << "108";
        // Treated as unsigned, -5 would become a huge number and end at the upper bound, 108,
        // instead of 21.
        QTest::newRow("below the range") << "-5" << "21";
        QTest::newRow("empty field") << "" << "21";
    }

    void savedPitchIsClampedToTheRange()
    {
        QFETCH(QString, Typed);
        QFETCH(QString, Key);
        QTemporaryDir Dir;
        const auto Form = ShownForm();
        Form->Edit1->setPlainText(QStringLiteral("E"));
        // The text stays uncommitted: click() in code does not move the focus, so the field gets
        // no chance to correct itself before the save.
        EditOf(Form->SpinEdit1)->setText(Typed);
        Form->SaveAnswer = Dir.filePath(QStringLiteral("e.mid"));
        Form->Button1->click();
        // E is a single dot, so the file holds exactly one note.
        QCOMPARE(NoteOnKeys(Midicsv(Dir.filePath(QStringLiteral("e.mid")))), QStringList{Key});
    }

    // With no SaveAnswer set the form acts as if the dialog was cancelled. The request count shows
    // that the form's initial text passed the checks and that the dialog was reached.
    void saveCancelledShowsNothing()
    {
        const auto Form = ShownForm();
        Form->Button1->click();
        QCOMPARE(Form->SaveAsked, 1);
        QVERIFY(Form->Messages->empty());
    }

    void saveToAnUnwritablePlace()
    {
        QTemporaryDir Dir;
        const auto Form = ShownForm();
        Form->SaveAnswer = QStringLiteral("/nonexistent-folder/sos.mid");
        Form->Button1->click();
        QCOMPARE(Form->Messages->size(), std::size_t(1));
        QVERIFY(Form->Messages->front().Error);
        // The prefix is 21 characters long, so a longer text means that a reason follows. The
        // reason itself is not compared, as its wording may depend on the system.
        QVERIFY2(Form->Messages->front().Text.startsWith(QStringLiteral("Could not save MIDI: ")) &&
                     Form->Messages->front().Text.size() > 21,
                 qPrintable(Form->Messages->front().Text));
        // The window stays usable.
        Form->SaveAnswer = Dir.filePath(QStringLiteral("sos.mid"));
        Form->Button1->click();
        // The last message is taken, because the error from the first attempt is still in the
        // list.
        QCOMPARE(Form->Messages->back(), (TShownMessage{false, "Saved: " + Dir.filePath("sos.mid")}));
    }

    void saveDialogShowsItsColumnsAndRemembersTheFolder()
    {
        QTemporaryDir First, Second;
        QFile Existing(First.filePath(QStringLiteral("a song saved before.mid")));
        // A long name and a six-digit size give the columns something to be too narrow for.
        QVERIFY(Existing.open(QIODevice::WriteOnly) && Existing.write(QByteArray(123456, 'x')) == 123456);
        Existing.close();
        const auto Form = ShownForm();
        Form->SaveDialog1()->setDirectory(First.path());

        // The results are gathered here and checked once the dialog is closed. A failed check
        // inside the lambda would return from the lambda alone and leave the dialog open.
        QSize Size;
        bool ColumnsInFull = false;
        const QString Typed = Second.filePath(QStringLiteral("new.mid"));
        WhenShown([&](QWidget& Modal) {
            auto& Dialog = static_cast<QFileDialog&>(Modal);
            Size = Dialog.size();
            // The folder is read in the background.
            ColumnsInFull = QTest::qWaitFor([&] { return ColumnsShowEverything(Dialog); });
            // A name typed with another folder than the one shown.
            Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(Typed);
            // QFileDialog makes accept() protected, while QDialog has it public; hence the cast.
            static_cast<QDialog&>(Dialog).accept();
        });
        // Blocks until the answer scheduled above accepts the dialog. The typed path wins over the
        // folder on display.
        QCOMPARE(Form->AskInSaveDialog(), std::optional<QString>(Typed));
        QCOMPARE(Size, QSize(800, 520));
        QVERIFY(ColumnsInFull);

        QString StartFolder;
        // The second showing must start in the folder of the file just accepted, not in the one
        // set at the start or the one displayed last.
        WhenShown([&](QWidget& Modal) {
            StartFolder = static_cast<QFileDialog&>(Modal).directory().absolutePath();
            static_cast<QFileDialog&>(Modal).reject();
        });
        QCOMPARE(Form->AskInSaveDialog(), std::nullopt);
        QCOMPARE(StartFolder, QDir(Second.path()).absolutePath());
    }

    void messageBoxesUseTheWindowFont()
    {
        const auto Form = ShownForm();
        // QFontInfo describes the font actually used after matching, so two different requests
        // that end in the same font compare equal.
        const QFontInfo Expected(Form->font());
        for (const bool Error : {false, true}) {
            QStringList Seen;
            WhenShown([&](QWidget& Modal) {
                auto& Box = static_cast<QMessageBox&>(Modal);
                // The casts give the label and the button one common pointer type, which the
                // braced list needs.
                for (const QWidget* Part : {static_cast<QWidget*>(Box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))),
                                            static_cast<QWidget*>(Box.button(QMessageBox::Ok))}) {
                    const QFontInfo Font(Part->font());
                    Seen << Font.family() + QString::number(Font.pixelSize());
                }
                // Closes the box, so that the blocking call below returns.
                Box.button(QMessageBox::Ok)->click();
            });
            Error ? Form->ShowErrorBox(QStringLiteral("Could not save MIDI: disk full"))
                  : Form->ShowInformationBox(QStringLiteral("Saved: /tmp/a.mid"));
            const QString Window = Expected.family() + QString::number(Expected.pixelSize());
            // One entry for the text and one for the button. If no box had appeared the list would
            // be empty and the comparison would fail too.
            QCOMPARE(Seen, QStringList({Window, Window}));
        }
    }

    // The window has no field for an output's name: its message says how to choose one in terms that
    // hold for it, with the outputs there are, and names no command to run.
    void outputNamedInTheEnvironmentIsMissing()
    {
        qputenv("VOSSIK_MIDI_OUTPUT", "no-such-synth");
        // Runs on every way out, including the early return of a failed check, so later tests do
        // not inherit the variable.
        const auto Unset = qScopeGuard([] { qunsetenv("VOSSIK_MIDI_OUTPUT"); });
        const auto Form = ShownForm();
        Form->DefaultOutput = true;
        Form->Edit1->setPlainText(QStringLiteral("E"));
        Form->BtnPlay->click();
        // The failure is reported some time after the click, so the test keeps the event loop
        // running until the message arrives.
        QTRY_COMPARE_WITH_TIMEOUT(Form->Messages->size(), std::size_t(1), 5000);
        const TShownMessage Message = Form->Messages->front();
        QVERIFY(Message.Error);
        QVERIFY2(Message.Text.startsWith(QStringLiteral("Could not play MIDI: No MIDI output matches \"no-such-synth\" "
                                                        "(the value of VOSSIK_MIDI_OUTPUT). Outputs found: ")),
                 qPrintable(Message.Text));
        // Each output must appear by name in quotes. On a machine without outputs the loop has
        // nothing to check.
        for (const std::string& Name : vossik::ListMidiOutputs())
            QVERIFY2(Message.Text.contains(QString::fromStdString('"' + Name + '"')), Name.c_str());
        QVERIFY(Message.Text.contains(QStringLiteral("Set VOSSIK_MIDI_OUTPUT to one of them")));
        QVERIFY(!Message.Text.contains(QStringLiteral("vossik-cli")));
        QVERIFY(HasIdleLook(*Form));
    }

    void playThenStop()
    {
        const auto Form = ShownForm();
        Form->Edit1->setPlainText(QStringLiteral("SOS"));
        SetMusical(*Form, QStringLiteral("120"));
        // Looping keeps playback from ending by itself before Stop is clicked.
        Form->CheckLoop->setChecked(true);
        Form->BtnPlay->click();
        // Playing: only Stop, Save and the loop box are live.
        QCOMPARE(Form->BtnPlay->text(), QStringLiteral("Stop"));
        QVERIFY(Form->BtnPlay->isEnabled());
        QVERIFY(Form->Edit1->isReadOnly());
        QVERIFY(!Form->SpinEdit1->isEnabled());
        QVERIFY(!Form->RadioMorse->isEnabled() && !Form->RadioMusical->isEnabled() && !Form->GroupMusic->isEnabled());
        QVERIFY(Form->Button1->isEnabled() && Form->CheckLoop->isEnabled());
        QVERIFY(Form->PlaybackTimer->isActive());
        // Waits until the output has received something, so that Stop interrupts a playback really
        // under way.
        QVERIFY(Form->Recording->WaitForEvents(3, std::chrono::seconds(5)));

        Form->BtnPlay->click();
        // Stopping is not immediate: until the player has finished, the button keeps its caption
        // but is disabled, which prevents a second click.
        QCOMPARE(Form->BtnPlay->text(), QStringLiteral("Stop"));
        QVERIFY(!Form->BtnPlay->isEnabled());
        QTRY_VERIFY(HasIdleLook(*Form));
        QVERIFY(Form->GroupMusic->isEnabled()); // Musical is selected
        // The output has been closed, with nothing sent after that, by the time the window looks
        // idle.
        QCOMPARE(Form->Recording->Events().back().Call, TMidiCall::Close);
        QVERIFY(Form->Messages->empty());
    }

    void singlePassReturnsToIdleByItself()
    {
        const auto Form = ShownForm();
        Form->Edit1->setPlainText(QStringLiteral("E"));
        Form->BtnPlay->click();
        // Nobody clicks Stop here; the window has to notice the end of the pass itself.
        QTRY_VERIFY_WITH_TIMEOUT(HasIdleLook(*Form), 5000);
        QVERIFY(!Form->GroupMusic->isEnabled()); // Morse is selected
        QCOMPARE(NoteOns(*Form->Recording), 1);
        QVERIFY(Form->Messages->empty());
    }

    void loopSwitchedOnThenOffDuringPlayback()
    {
        const auto Form = ShownForm();
        Form->Edit1->setPlainText(QStringLiteral("E"));
        Form->BtnPlay->click();
        Form->CheckLoop->setChecked(true); // during the first pass: it repeats
        // One pass of E sends one note, so a second note proves that the pass was repeated.
        QTRY_VERIFY_WITH_TIMEOUT(NoteOns(*Form->Recording) >= 2, 5000);
        Form->CheckLoop->setChecked(false); // during a later pass: that pass is the last
        QTRY_VERIFY_WITH_TIMEOUT(HasIdleLook(*Form), 5000);
        // The third pass may already have begun when the box is cleared, so up to three notes are
        // right; a fourth would mean that the change was ignored.
        QVERIFY(NoteOns(*Form->Recording) <= 3);
        QVERIFY(Form->Messages->empty());
    }

    void outputThatCannotBeOpened()
    {
        const auto Form = ShownForm();
        // Set before the click, so that the output is prepared to fail when playback opens it.
        Form->SetUpOutput = [](vossik::testing::TRecordingMidiOutput& Output) {
            Output.FailOpen(2).Describe(2, "No MIDI output is connected.");
        };
        bool IdleAtMessage = false;
        // The look is captured at the moment of the message. Checked afterwards, it could not tell
        // whether the controls were restored before or after.
        Form->OnMessage = [&] { IdleAtMessage = HasIdleLook(*Form); };
        Form->Edit1->setPlainText(QStringLiteral("E"));
        Form->BtnPlay->click();
        QTRY_COMPARE(Form->Messages->size(), std::size_t(1));
        QCOMPARE(Form->Messages->front(), (TShownMessage{true, "Could not play MIDI: No MIDI output is connected."}));
        QVERIFY(IdleAtMessage); // the controls were restored first
    }

    void playAfterAFinishedPlaybackFreesTheOldPlayerFirst()
    {
        const auto Form = ShownForm();
        Form->Edit1->setPlainText(QStringLiteral("E"));
        Form->BtnPlay->click();
        QTRY_VERIFY_WITH_TIMEOUT(HasIdleLook(*Form), 5000);
        // The finished player is kept until the next click on Play, which the following steps rely
        // on.
        QVERIFY(Form->Player());
        // Empty text makes this click stop before a new player is created. That the player is gone
        // afterwards shows that the old one is freed before the text is checked.
        Form->Edit1->clear();
        Form->BtnPlay->click();
        QCOMPARE(Form->Messages->back(), (TShownMessage{false, "Enter text to encode."}));
        QVERIFY(!Form->Player());

        Form->Edit1->setPlainText(QStringLiteral("T"));
        Form->BtnPlay->click();
        // The first and the third click each made a player; the refused one in between made none.
        QCOMPARE(Form->PlayersCreated, 2);
        QTRY_VERIFY_WITH_TIMEOUT(HasIdleLook(*Form), 5000);
        // E and T are one note each, so a count of one shows that the recording covers the second
        // playback alone.
        QCOMPARE(NoteOns(*Form->Recording), 1);
    }

    void saveDuringPlaybackSavesWhatPlays()
    {
        QTemporaryDir Dir;
        const auto Form = ShownForm();
        Form->Edit1->setPlainText(QStringLiteral("SOS"));
        SetMusical(*Form, QStringLiteral("90"));
        Form->SpinEdit1->setValue(60);
        Form->CheckLoop->setChecked(true);
        Form->BtnPlay->click();
        Form->SaveAnswer = Dir.filePath(QStringLiteral("playing.mid"));
        Form->Button1->click();
        QCOMPARE(*Form->Messages, (std::vector<TShownMessage>{{false, "Saved: " + Dir.filePath("playing.mid")}}));
        // Saving has not interrupted the playback.
        QCOMPARE(Form->BtnPlay->text(), QStringLiteral("Stop"));
        const QString Csv = Midicsv(Dir.filePath(QStringLiteral("playing.mid")));
        // The same tempo as for a file saved while idle: 60,000,000 / 90 without its fraction.
        QVERIFY(Csv.contains(QStringLiteral("Tempo, 666666")));
        QCOMPARE(NoteOnKeys(Csv), QStringList(9, QStringLiteral("60")));
        // The loop would go on for good, so it is stopped and the idle look awaited before the
        // form is destroyed.
        Form->BtnPlay->click();
        QTRY_VERIFY(HasIdleLook(*Form));
    }

    void errorWhilePreparingPlaybackIsShownAndLeavesTheWindowIdle()
    {
        const auto Form = ShownForm();
        Form->PlayerFailure = "The player could not start.";
        Form->BtnPlay->click();
        // Checked without waiting, since this failure is reported within the click. Its text
        // appears as it is, without the prefix that playback errors get.
        QCOMPARE(*Form->Messages, (std::vector<TShownMessage>{{true, "The player could not start."}}));
        QVERIFY(HasIdleLook(*Form));
        QVERIFY(!Form->Player());
    }

    void selfTestPasses()
    {
        const auto Form = ShownForm();
        Form->Button2->click(); // invisible, but it works when invoked
        QVERIFY(!Form->Button2->isVisible());
        QCOMPARE(*Form->Messages, (std::vector<TShownMessage>{{false, "Latin and Russian case normalization: OK"}}));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TCommandTests)
#include "CommandTests.moc"
