// The real window offscreen under faults of its MIDI output and a storm of random user actions: the controls must always agree with the playback state, and no thread and no sounding note may be left.
#include "TestForm.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <random>

using vossik::testing::TMidiCall;
using vossik::testing::TMidiRecording;

namespace {

// Drives a form through its own widgets, with a recording MIDI output behind it, and judges it by
// its controls, messages and recorded MIDI calls. One test makes a chosen send fail and expects a
// single error and a return to idle. The other makes seeded random actions, checks the controls
// after each, destroys the form, and only then examines messages, recordings, files and threads.
// Messages and recordings are held by shared pointers, so they can be read after the form is gone.
constexpr int StormSteps = 3000;
// A fixed seed repeats the generator's numbers, but not surely the steps: setting up an output
// draws from the same generator, so the moment a playback starts can shift the picks after it.
constexpr unsigned StormSeed = 20261216;

QString ThreadName(const QString& Id)
{
    QFile Comm(QStringLiteral("/proc/self/task/%1/comm").arg(Id));
    return Comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(Comm.readAll()).trimmed() : QString();
}

// The threads that appeared since Before, less Qt's pool threads, which idle on after their work.
QStringList NewThreads(const QSet<QString>& Before)
{
    QStringList Left;
    // Linux keeps 15 characters of a thread's name, which "Thread (pooled)" fills exactly, so the
    // whole name can be compared.
    for (const QString& Id : Threads() - Before)
        if (const QString Name = ThreadName(Id); Name != QStringLiteral("Thread (pooled)"))
            Left << Id + u':' + Name;
    return Left;
}

// Random text as a user might type or paste it: letters of both alphabets, digits, punctuation,
// unsupported characters, surrogate pairs and lone halves, and every kind of line break.
class TTextSource {
public:
    explicit TTextSource(std::mt19937& Random) : FRandom(Random) {}

    QString Next(int MaxLength)
    {
        static const QString Pieces[] = {
            QStringLiteral("SOS"), QStringLiteral("e"), QStringLiteral("Привет"), QStringLiteral("ёЁ"), QStringLiteral(" "),
            QStringLiteral("  "), QStringLiteral("\t"), QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r"),
            QStringLiteral("\n\r"), QStringLiteral("0123456789"), QStringLiteral(".,?!:;-/'\"()@"), QStringLiteral("+=&_$*#"),
            QStringLiteral("漢字"), QString(QChar(0xD83D)) + QChar(0xDE00), QString(QChar(0xDC00)), QString(QChar(0xD800)),
            QString(QChar(0)), QStringLiteral("ı"),
        };
        QString Text;
        const int Length = Pick(0, MaxLength);
        // Pieces go in whole, so the text can exceed Length: with Length 6, "SOS" leaves room for
        // 3 units, and the ten digits after it make 13. Each piece has at least one unit, so the
        // loop ends.
        while (Text.size() < Length)
            Text += Pieces[Pick(0, std::size(Pieces) - 1)];
        return Text;
    }

private:
    int Pick(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(FRandom); }
    std::mt19937& FRandom;
};

// Types Text as key presses carrying it, the way a keyboard or input method delivers any character.
void Type(QWidget* Widget, const QString& Text)
{
    for (int I = 0; I < Text.size(); ++I) {
        const int Length = Text[I].isHighSurrogate() && I + 1 < Text.size() && Text[I + 1].isLowSurrogate() ? 2 : 1;
        const QString Unit = Text.mid(I, Length);
        I += Length - 1;
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Unit);
        QKeyEvent Release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, Unit);
        QApplication::sendEvent(Widget, &Press);
        QApplication::sendEvent(Widget, &Release);
    }
}

// The controls' look must match the playback state: idle or finished, or playing or stopping.
void CheckControlsAgree(TTestForm& Form, int Step)
{
    const QByteArray Where = "step " + QByteArray::number(Step);
    // A failed QVERIFY2 returns from this function only, so a caller that must stop has to ask
    // currentTestFailed itself.
    QVERIFY2(HasIdleLook(Form) || HasPlayingLook(Form), Where);
    QVERIFY2(Form.Button1->isEnabled() && Form.CheckLoop->isEnabled(), Where);
    QVERIFY2(Form.Edit1->toPlainText().size() <= 10000, Where);
}

// Every message the window showed is one it means to show: no stray error from a handler.
void CheckMessagesExpected(const std::vector<TShownMessage>& Messages)
{
    static const QStringList Information = {
        QStringLiteral("Enter text to encode."),
        QStringLiteral("No supported characters. Use Latin or Russian letters, digits or punctuation."),
        QStringLiteral("Enter a BPM between 20 and 300."),
        QStringLiteral("BPM must be between 20 and 300."),
        QStringLiteral("Enter a time signature numerator between 1 and 16."),
        QStringLiteral("The time signature numerator must be between 1 and 16."),
        QStringLiteral("Select a time signature and dot length."),
        QStringLiteral("Latin and Russian case normalization: OK"),
    };
    for (const TShownMessage& Message : Messages) {
        // Errors are matched by their opening words, as the reason after them varies; information
        // must match a listed text in full unless it starts with "Saved: ".
        if (Message.Error)
            QVERIFY2(Message.Text.startsWith(QStringLiteral("Could not save MIDI: ")) ||
                         Message.Text.startsWith(QStringLiteral("Could not play MIDI: ")),
                     qPrintable(Message.Text));
        else
            QVERIFY2(Information.contains(Message.Text) || Message.Text.startsWith(QStringLiteral("Saved: ")),
                     qPrintable(Message.Text));
    }
}

// A note on is always followed by its note off or by a reset, and an opened output is reset, then closed.
void CheckNoNoteLeftSounding(const TMidiRecording& Recording)
{
    const std::vector<vossik::testing::TMidiEvent> Events = Recording.Events();
    // Sounding is one flag for the whole output and does not compare pitches. A failed note off
    // leaves it set until a reset or a later note off succeeds in clearing it.
    bool Opened = false, Sounding = false;
    // The mask 0xF0 keeps the kind of message and drops the channel: a status byte of 0x93, a note
    // on for the fourth channel, gives 0x90. Sends with a nonzero Result are passed over.
    for (const auto& Event : Events) {
        if (Event.Call == TMidiCall::Open)
            Opened = Event.Result == 0;
        else if (Event.Call == TMidiCall::Reset)
            Sounding = false;
        else if (Event.Call == TMidiCall::Send && Event.Result == 0 && (Event.Message & 0xF0) == 0x90)
            Sounding = true;
        else if (Event.Call == TMidiCall::Send && Event.Result == 0 && (Event.Message & 0xF0) == 0x80)
            Sounding = false;
    }
    QVERIFY(!Sounding);
    // An output that failed to open owes no reset or close. One that opened has at least its open,
    // reset and close, and the size is checked first so that size - 2 is a valid index.
    if (Opened) {
        QVERIFY(Events.size() >= 3);
        QCOMPARE(Events[Events.size() - 2].Call, TMidiCall::Reset);
        QCOMPARE(Events.back().Call, TMidiCall::Close);
    }
}

} // namespace

class TWindowReliability : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // An output that fails part-way, or disappears while a note sounds, ends playback with its
    // reason; the window returns to idle and the output is still reset and closed.
    void failingOutputEndsPlaybackCleanly_data()
    {
        QTest::addColumn<int>("FailingSend");
        QTest::addColumn<QString>("Description");
        QTest::addColumn<QString>("Shown");
        const QString Gone = QStringLiteral("The MIDI port was disconnected.");
        // FailingSend counts from 1. For the text EE the sends are the program change, then on,
        // off, on, off, so 3 and 5 fail a note off and 4 fails the second note on.
        QTest::newRow("program change") << 1 << Gone << Gone;
        QTest::newRow("first note on") << 2 << Gone << Gone;
        QTest::newRow("gone while the first note sounds") << 3 << Gone << Gone;
        QTest::newRow("gone while the last note sounds") << 5 << Gone << Gone;
        QTest::newRow("a code without a text") << 4 << QString() << QStringLiteral("MIDI error 11");
    }

    // Runs once for each row. With FailingSend 3, the program change and the first note on succeed
    // and the note off returns 11, so the note is still on when playback ends and the reset has to
    // silence it.
    void failingOutputEndsPlaybackCleanly()
    {
        QFETCH(int, FailingSend);
        QFETCH(QString, Description);
        QFETCH(QString, Shown);
        auto Form = ShownForm();
        Form->Edit1->setPlainText(QStringLiteral("EE"));
        // Set before the click, so that the output already has its fault when playback uses it.
        // The lambda refers to the row's values, which are declared before Form and so outlive it.
        Form->SetUpOutput = [&](vossik::testing::TRecordingMidiOutput& Output) {
            Output.FailSend(FailingSend, 11);
            if (!Description.isEmpty())
                Output.Describe(11, Description.toStdString());
        };
        QTest::mouseClick(Form->BtnPlay, Qt::LeftButton);
        CheckControlsAgree(*Form, 0);
        QTRY_COMPARE_WITH_TIMEOUT(Form->BtnPlay->text(), QStringLiteral("Play"), 5000);
        CheckControlsAgree(*Form, 1);
        QCOMPARE(*Form->Messages, (std::vector<TShownMessage>{{true, QStringLiteral("Could not play MIDI: ") + Shown}}));
        CheckNoNoteLeftSounding(*Form->Recording);
        const auto Events = Form->Recording->Events();
        // Equal counts mean that the failing send was the last: nothing was retried or sent after
        // it.
        QCOMPARE(std::count_if(Events.begin(), Events.end(), [](const auto& E) { return E.Call == TMidiCall::Send; }),
                 FailingSend);
    }

    // Each pass makes one random action, keeps a new recording and checks the window. The form is
    // destroyed before the final checks, so that they also cover closing it during a playback.
    void randomStepsKeepTheWindowConsistent()
    {
        const QSet<QString> ThreadsBefore = Threads();
        QTemporaryDir Folder;
        QVERIFY(Folder.isValid());
        std::mt19937 Random(StormSeed);
        auto Pick = [&Random](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); };
        TTextSource Texts(Random);
        std::vector<std::shared_ptr<TMidiRecording>> Recordings;
        std::shared_ptr<std::vector<TShownMessage>> Messages;
        int Saved = 0, FailedOutputs = 0;
        {
            auto Form = ShownForm();
            Messages = Form->Messages;
            // Some playbacks meet an output that cannot be opened or fails part-way.
            Form->SetUpOutput = [&](vossik::testing::TRecordingMidiOutput& Output) {
                switch (Pick(0, 5)) {
                case 0: Output.FailOpen(7).Describe(7, "The synthesizer is switched off."); ++FailedOutputs; break;
                case 1: Output.FailSend(Pick(1, 6), 11); ++FailedOutputs; break;
                default: break;
                }
            };
            // Covers both sides of the BPM limits, 19 and 20, 300 and 301, with signs, a fraction,
            // letters, an empty field and a number too large for 32 bits.
            static const QStringList FieldTexts = {
                QString(), QStringLiteral("abc"), QStringLiteral("-5"), QStringLiteral("0"), QStringLiteral("19"),
                QStringLiteral("20"), QStringLiteral("4"), QStringLiteral("120"), QStringLiteral("300"), QStringLiteral("301"),
                QStringLiteral("99999999999"), QStringLiteral("1.5"), QStringLiteral("+7"), QStringLiteral("200"),
            };
            for (int Step = 0; Step < StormSteps; ++Step) {
                // Of fourteen equally likely values, 3 and 4 both click Play and 12 and 13 both
                // wait, so these two actions come up twice as often as the others.
                switch (Pick(0, 13)) {
                case 0: Type(Form->Edit1, Texts.Next(6)); break;
                case 1:
                    QApplication::clipboard()->setText(Texts.Next(Pick(0, 3) == 0 ? 12000 : 60));
                    QTest::keyClick(Form->Edit1, Qt::Key_V, Qt::ControlModifier);
                    break;
                case 2: Form->Edit1->selectAll(); QTest::keyClick(Form->Edit1, Qt::Key_Delete); break;
                case 3:
                case 4: QTest::mouseClick(Form->BtnPlay, Qt::LeftButton); break;
                case 5: QTest::mouseClick(Form->CheckLoop, Qt::LeftButton); break;
                case 6: QTest::mouseClick(Pick(0, 1) ? Form->RadioMusical : Form->RadioMorse, Qt::LeftButton); break;
                case 7: {
                    TSpinEdit* const Fields[] = {Form->SpinBPM, Form->SpinBeats, Form->SpinEdit1};
                    TSpinEdit* Field = Fields[Pick(0, 2)];
                    EditOf(Field)->setText(FieldTexts[Pick(0, FieldTexts.size() - 1)]);
                    if (Pick(0, 1))
                        Field->clearFocus();
                    break;
                }
                case 8:
                    Form->ComboBeatUnit->setCurrentIndex(Pick(-1, 3));
                    Form->ComboDot->setCurrentIndex(Pick(-1, 2));
                    break;
                case 9: {
                    const QString Good = Folder.filePath(QStringLiteral("song%1.mid").arg(Pick(0, 2)));
                    // The three song names recur through the storm, so saves meet files that
                    // already exist. The other answers are a path in a folder that was not
                    // created, the folder itself, and no name at all.
                    const QString Answers[] = {Good, Folder.filePath(QStringLiteral("missing/x.mid")), Folder.path()};
                    const int Answer = Pick(0, 3);
                    Form->SaveAnswer = Answer < 3 ? std::optional<QString>(Answers[Answer]) : std::nullopt;
                    QTest::mouseClick(Form->Button1, Qt::LeftButton);
                    break;
                }
                case 10: Form->Button2->click(); break;
                case 11: QTest::mouseClick(Form->CheckAlignWords, Qt::LeftButton); break;
                default: QTest::qWait(Pick(0, 60)); break;
                }
                // The same recording can stay in place over many steps, so comparing it with the
                // last one kept stores it once. The empty test must come before back(), which
                // needs an element.
                if (Form->Recording && (Recordings.empty() || Recordings.back() != Form->Recording))
                    Recordings.push_back(Form->Recording);
                CheckControlsAgree(*Form, Step);
                if (QTest::currentTestFailed())
                    return;
            }
            // Close the window in whatever state the storm left it.
        }
        CheckMessagesExpected(*Messages);
        for (const auto& Message : *Messages)
            Saved += Message.Text.startsWith(QStringLiteral("Saved: "));
        // Valid only after the form is gone: an output still playing has not yet had its final
        // reset and close.
        for (const auto& Recording : Recordings) {
            CheckNoNoteLeftSounding(*Recording);
            if (QTest::currentTestFailed())
                return;
        }
        // Only the files the user asked for: no temporary file stays behind.
        for (const QString& Name : QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(Name.startsWith(QStringLiteral("song")) && Name.endsWith(QStringLiteral(".mid")), qPrintable(Name));
        const QStringList Left = NewThreads(ThreadsBefore);
        QVERIFY2(Left.isEmpty(), qPrintable(QStringLiteral("threads left: ") + Left.join(u' ')));
        qInfo("%d steps, %zu playbacks (%d on failing outputs), %d files saved, %zu messages shown", StormSteps,
              Recordings.size(), FailedOutputs, Saved, Messages->size());
    }
};

QTEST_MAIN(TWindowReliability)
#include "WindowReliabilityTest.moc"
