// The main window offscreen: its state after start, its size and drawing, the wrapped display, the input limit, the highlight and closing.
#include "Scaling.h"
#include "TestForm.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using vossik::testing::TMidiCall;

namespace {

const QString MorseTimingLine = QStringLiteral("Dot: 66.7 ms   |   Dash: 200.0 ms   |   Word gap: at least 466.7 ms");

QString DisplayOf(const QString& Text)
{
    return QString::fromStdU16String(vossik::BuildMorseSequence(Text.toStdU16String()).DisplayText);
}

// The codes and word gaps of a display, whatever its line breaks.
QStringList CodesOf(const QString& Display)
{
    return Display.split(QRegularExpression(QStringLiteral("[ \r\n]")), Qt::SkipEmptyParts);
}

// Whether the picture of Window shows Control's frame whole: along each of its four edges, within
// the control's outermost device pixels, a line of the frame's colour from one corner to the other.
bool FrameIsWhole(const QImage& Picture, const QWidget& Window, const QWidget& Control)
{
    const qreal Ratio = Picture.devicePixelRatio();
    const QRect Logical(Control.mapTo(&Window, QPoint(0, 0)), Control.size());
    // Qt rounds each edge of a widget to device pixels on its own.
    const int Left = qRound(Logical.left() * Ratio);
    const int Top = qRound(Logical.top() * Ratio);
    const int Right = qRound((Logical.left() + Logical.width()) * Ratio) - 1;
    const int Bottom = qRound((Logical.top() + Logical.height()) * Ratio) - 1;
    const int Band = qCeil(Ratio);
    // The frame is darker than the window around it and than the memo's text area and scroll bar.
    const int Surroundings = qGray(Window.palette().color(QPalette::Window).rgb());
    const auto IsFrame = [&](int X, int Y) { return qGray(Picture.pixel(X, Y)) < Surroundings - 30; };
    const auto Row = [&](int Y) {
        for (int X = Left + Band; X <= Right - Band; ++X)
            if (!IsFrame(X, Y))
                return false;
        return true;
    };
    const auto Column = [&](int X) {
        for (int Y = Top + Band; Y <= Bottom - Band; ++Y)
            if (!IsFrame(X, Y))
                return false;
        return true;
    };
    const auto InBand = [&](int Edge, int Inwards, const auto& Line) {
        for (int I = 0; I < Band; ++I)
            if (Line(Edge + I * Inwards))
                return true;
        return false;
    };
    return InBand(Top, 1, Row) && InBand(Bottom, -1, Row) && InBand(Left, 1, Column) && InBand(Right, -1, Column);
}

} // namespace

class TWindowTests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void stateAfterStart()
    {
        const auto Form = ShownForm();
        QCOMPARE(Form->windowTitle(), QStringLiteral("Vossik 1.2"));
        QCOMPARE(Form->Edit1->toPlainText(), QStringLiteral("TEST TEST SOS SOS"));
        QCOMPARE(Form->Edit1->MaxLength(), 10000);
        // The code of the text, only broken into lines where the memo needs it.
        QCOMPARE(Form->MemoMorse->toPlainText().replace(u'\n', u' '), DisplayOf(Form->Edit1->toPlainText()));
        QVERIFY(Form->MemoMorse->isReadOnly());
        QCOMPARE(Form->Label3->text(), QStringLiteral("F5"));
        QCOMPARE(Form->LabelTiming->text(), MorseTimingLine);
        QCOMPARE(Form->Button1->text(), QStringLiteral("Save to MIDI"));
        QCOMPARE(Form->BtnPlay->text(), QStringLiteral("Play"));
        QVERIFY(Form->BtnPlay->isEnabled());
        QVERIFY(Form->RadioMorse->isChecked() && Form->RadioMorse->isEnabled());
        QVERIFY(!Form->RadioMusical->isChecked() && Form->RadioMusical->isEnabled());
        QVERIFY(!Form->GroupMusic->isEnabled());
        QVERIFY(!Form->CheckLoop->isChecked());
        QVERIFY(Form->CheckAlignWords->isChecked());
        QCOMPARE(Form->SpinEdit1->value(), 77);
        QCOMPARE(Form->SpinBPM->value(), 120);
        QCOMPARE(Form->SpinBeats->value(), 4);
        QCOMPARE(Form->ComboBeatUnit->currentText(), QStringLiteral("4"));
        QCOMPARE(Form->ComboDot->currentText(), QStringLiteral("1/32"));
        QVERIFY(!Form->PlaybackTimer->isActive());
        QCOMPARE(Form->PlaybackTimer->interval(), 15);
        QVERIFY(!Form->Label2->isVisible());
        QVERIFY(Form->Label2->text().contains(QStringLiteral("example.org")));
        QVERIFY(!Form->LabelCurrentChar->isVisible());
        QVERIFY(!Form->Button2->isVisible());
        QVERIFY(!(Form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(Form->windowFlags() & Qt::WindowMinimizeButtonHint);
        // 16 to 64 px, for the title bar and the task switcher, once the window has shown; dialogs show it too.
        QTRY_COMPARE(Form->windowIcon().availableSizes().size(), 4);
        QCOMPARE(QApplication::windowIcon().availableSizes().size(), 4);
        QVERIFY(Form->SaveDialog1()->nameFilters().contains(QStringLiteral("MIDI file (*.mid)")));
        QCOMPARE(Form->SaveDialog1()->defaultSuffix(), QStringLiteral("mid"));
        QCOMPARE(Form->SaveDialog1()->acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(!Form->SaveDialog1()->testOption(QFileDialog::DontConfirmOverwrite));
        QVERIFY(Form->Messages->empty());
    }

    void everyControlIsNamedAndInside()
    {
        const auto Form = ShownForm();
        const char* Names[] = {"Edit1",         "MemoMorse",      "LabelMorse",   "LabelCopyright", "Button1",
                               "Button2",       "Label1",         "Label2",       "BtnPlay",        "SpinEdit1",
                               "Label3",        "LabelNotePitch", "LabelCurrentChar", "LabelMode",  "RadioMorse",
                               "RadioMusical",  "CheckLoop",      "GroupMusic",   "LabelBPM",       "SpinBPM",
                               "LabelMeter",    "SpinBeats",      "LabelSlash",   "ComboBeatUnit",  "LabelDot",
                               "ComboDot",      "CheckAlignWords", "LabelTiming"};
        for (const char* Name : Names) {
            const QWidget* Control = Form->findChild<QWidget*>(QLatin1String(Name));
            QVERIFY2(Control, Name);
            // What shows lies wholly inside the window: nothing is cut off at its edges.
            const QRect InWindow(Control->mapTo(Form.get(), QPoint(0, 0)), Control->size());
            QVERIFY2(!Control->isVisible() || Form->rect().contains(InWindow), Name);
        }
        QVERIFY(Form->findChild<QTimer*>(QStringLiteral("PlaybackTimer")));
        // The save dialog is made when first asked for, and is then the window's own.
        QVERIFY(!Form->findChild<QFileDialog*>());
        QCOMPARE(Form->findChild<QFileDialog*>(QStringLiteral("SaveDialog1")), Form->SaveDialog1());
    }

    void tabOrder()
    {
        const auto Form = ShownForm();
        const QStringList Expected = {
            "Edit1",     "Button1",   "BtnPlay",       "SpinEdit1", "RadioMorse",      "RadioMusical", "CheckLoop",
            "SpinBPM",   "SpinBeats", "ComboBeatUnit", "ComboDot",  "CheckAlignWords", "MemoMorse"};
        QStringList Order;
        QWidget* Widget = Form->Edit1;
        do {
            // Qt's own parts of a control (a spin box's line edit, a memo's viewport) carry qt_ names.
            if (Widget->focusPolicy() & Qt::TabFocus && !Widget->objectName().startsWith(QStringLiteral("qt_")))
                Order << Widget->objectName();
            Widget = Widget->nextInFocusChain();
        } while (Widget != Form->Edit1);
        Order.removeAll(QStringLiteral("Form1"));
        QCOMPARE(Order, Expected);
        QCOMPARE(Form->Button2->focusPolicy(), Qt::NoFocus);
    }

    // Also run at other pixel densities: 705 wide, and 12 pixels at 96 ppi below the copyright, scaled.
    void clientAreaFitsControls()
    {
        const auto Form = ShownForm();
        QCOMPARE(Form->size(), QSize(705, Form->height()));
        QCOMPARE(Form->minimumSize(), Form->maximumSize());
        const qreal Ratio = Form->devicePixelRatioF();
        const int Bottom = Form->LabelCopyright->y() + Form->LabelCopyright->height();
        QCOMPARE(qRound((Form->height() - Bottom) * Ratio), MulDiv(12, qRound(96 * Ratio), 96));
        if (Ratio == 1)
            QCOMPARE(Form->size(), QSize(705, 581));
    }

    // Also run at the fractional scales laptops use, where rounding to device pixels once hid the
    // bottom of the memos' frames under their text areas and scroll bars.
    void memosAreDrawnWhole()
    {
        const auto Form = ShownForm();
        const QImage Picture = Form->grab().toImage();
        for (const QWidget* Memo : {static_cast<QWidget*>(Form->Edit1), static_cast<QWidget*>(Form->MemoMorse)})
            QVERIFY2(FrameIsWhole(Picture, *Form, *Memo), qPrintable(Memo->objectName()));
    }

    // A note name longer than its place keeps its place and runs under Play, which covers it.
    void aNoteNameRunsUnderPlay()
    {
        const auto Form = ShownForm();
        EditOf(Form->SpinEdit1)->selectAll();
        QTest::keyClicks(EditOf(Form->SpinEdit1), QStringLiteral("128"));
        QCOMPARE(Form->Label3->text(), QStringLiteral("Invalid Note"));
        QCOMPARE(Form->Label3->pos(), QPoint(479, 285));
        const QRect Under = Form->Label3->geometry() & Form->BtnPlay->geometry();
        QVERIFY(!Under.isEmpty());
        const QRect Beside(Form->Label3->geometry().topLeft(), QPoint(Under.left() - 1, Form->Label3->geometry().bottom()));
        const QImage UnderWith = Form->grab(Under).toImage(), BesideWith = Form->grab(Beside).toImage();
        Form->Label3->hide();
        // Where the two meet, the window looks as if the label were not there.
        QCOMPARE(Form->grab(Under).toImage(), UnderWith);
        QVERIFY(Form->grab(Beside).toImage() != BesideWith);
    }

    void displayWrapsWithTheMemoFont()
    {
        const auto Form = ShownForm();
        const QString Text = QStringLiteral("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890\n"
                                            "Съешь же ещё этих мягких французских булок, да выпей чаю.");
        Form->Edit1->setPlainText(Text);
        const QStringList Lines = Form->MemoMorse->toPlainText().split(u'\n');
        QVERIFY(Lines.size() > 4);
        const QFontMetrics Metrics = Form->MemoMorse->fontMetrics();
        const int Limit = Form->MemoMorse->viewport()->width() -
                          2 * qRound(Form->MemoMorse->document()->documentMargin()) - MulDiv(4, 96, 96);
        for (const QString& Line : Lines) {
            QVERIFY2(!Line.startsWith(u' ') && !Line.endsWith(u' ') && !Line.contains(QStringLiteral("  ")),
                     qPrintable(Line));
            // A line is as wide as its codes and the single spaces between them.
            int Width = 0;
            for (const QString& Token : Line.split(u' '))
                Width += Metrics.horizontalAdvance(Token) + (Width > 0 ? Metrics.horizontalAdvance(u' ') : 0);
            QVERIFY2(Width <= Limit, qPrintable(Line));
        }
        // Only line breaks were added: the codes and gaps are those of the display text, in order.
        const QString Display = DisplayOf(Text);
        QCOMPARE(CodesOf(Form->MemoMorse->toPlainText()), CodesOf(Display));
        // After an edit the memo shows the end of the code.
        const QTextCursor Cursor = Form->MemoMorse->textCursor();
        QVERIFY(!Cursor.hasSelection());
        QCOMPARE(Cursor.position(), Form->MemoMorse->document()->characterCount() - 1);
    }

    void inputIsLimited_data()
    {
        QTest::addColumn<int>("Length");
        QTest::addColumn<int>("Position");
        QTest::addColumn<int>("Selected");
        QTest::addColumn<QString>("How");
        QTest::addColumn<QString>("Inserted");
        const QString Fifty = QString(u'x').repeated(25) + QString(u'y').repeated(25);
        QTest::newRow("typing up to the limit") << 9998 << 9998 << 0 << "type" << "abcd";
        QTest::newRow("typing into a full memo") << 10000 << 500 << 0 << "type" << "abc";
        QTest::newRow("pasting into the middle") << 9990 << 100 << 0 << "paste" << Fifty;
        QTest::newRow("pasting over a selection") << 10000 << 10 << 20 << "paste" << Fifty;
        QTest::newRow("pasting line breaks") << 9995 << 0 << 0 << "paste" << QStringLiteral("a\nb\nc\nd\ne\nf");
        QTest::newRow("setting the text") << 0 << 0 << 0 << "set" << QString(u'z').repeated(12000);
    }

    void inputIsLimited()
    {
        QFETCH(int, Length);
        QFETCH(int, Position);
        QFETCH(int, Selected);
        QFETCH(QString, How);
        QFETCH(QString, Inserted);
        const auto Form = ShownForm();
        QPlainTextEdit* Edit = Form->Edit1;
        const QString Before = QString(u'a').repeated(Length / 2) + QString(u'b').repeated(Length - Length / 2);
        Edit->setPlainText(Before);
        Edit->setFocus();
        QTextCursor Cursor = Edit->textCursor();
        Cursor.setPosition(Position);
        Cursor.setPosition(Position + Selected, QTextCursor::KeepAnchor);
        Edit->setTextCursor(Cursor);

        if (How == QStringLiteral("type")) {
            QTest::keyClicks(Edit, Inserted);
        } else if (How == QStringLiteral("paste")) {
            QGuiApplication::clipboard()->setText(Inserted);
            Edit->paste();
        } else {
            Edit->setPlainText(Inserted);
        }

        const QString Kept = How == QStringLiteral("set") ? QString() : Before;
        const int Room = 10000 - (int(Kept.size()) - Selected);
        const QString Expected = Kept.left(Position) + Inserted.left(Room) + Kept.mid(Position + Selected);
        QCOMPARE(Edit->toPlainText().size(), Expected.size());
        QCOMPARE(Edit->toPlainText(), Expected);
        // The display follows the text that was kept.
        QCOMPARE(CodesOf(Form->MemoMorse->toPlainText()), CodesOf(DisplayOf(Expected)));
    }

    void undoTakesBackACutPaste()
    {
        const auto Form = ShownForm();
        const QString Before = QString(u'a').repeated(9990);
        Form->Edit1->setPlainText(Before);
        Form->Edit1->moveCursor(QTextCursor::End);
        QGuiApplication::clipboard()->setText(QString(u'b').repeated(50));
        Form->Edit1->paste();
        QCOMPARE(Form->Edit1->toPlainText().size(), 10000);
        Form->Edit1->undo();
        QCOMPARE(Form->Edit1->toPlainText(), Before);
    }

    void highlightFollowsThePlayer()
    {
        const auto Form = ShownForm();
        const auto Gate = std::make_shared<TSendGate>();
        // Whatever happens below, the player must be able to finish.
        const std::shared_ptr<void> OpenAtEnd(nullptr, [Gate](void*) { Gate->Open(); });
        Form->SetUpOutput = [Gate](vossik::testing::TRecordingMidiOutput& Output) {
            Output.OnSend([Gate](std::uint32_t Message) { Gate->Pass(Message); });
        };
        Form->Edit1->setPlainText(QStringLiteral("ET"));
        Form->BtnPlayClick(nullptr);
        // The test drives the highlight itself, at the moments the gate holds the player.
        Form->PlaybackTimer->stop();
        const auto Selected = [](const QPlainTextEdit* Memo) { return Memo->textCursor().selectedText(); };

        QVERIFY(Gate->WaitForSend(1)); // program change
        Gate->Permit();
        QVERIFY(Gate->WaitForSend(2)); // E's note on: nothing sounds yet
        Form->PlaybackTimerTimer(nullptr);
        QCOMPARE(Selected(Form->MemoMorse), QString());
        Gate->Permit();
        QVERIFY(Gate->WaitForSend(3)); // E's note off: E sounds
        Form->PlaybackTimerTimer(nullptr);
        QCOMPARE(Selected(Form->MemoMorse), QStringLiteral("."));
        QCOMPARE(Selected(Form->Edit1), QStringLiteral("E"));
        // A click into the memo during the tone stays until the next tone.
        Form->MemoMorse->moveCursor(QTextCursor::End);
        Form->PlaybackTimerTimer(nullptr);
        QCOMPARE(Selected(Form->MemoMorse), QString());
        Gate->Permit();
        QVERIFY(Gate->WaitForSend(4)); // T's note on: silence between the tones
        Form->PlaybackTimerTimer(nullptr);
        QCOMPARE(Selected(Form->Edit1), QString());
        QCOMPARE(Form->Edit1->textCursor().position(), 0);
        Gate->Permit();
        QVERIFY(Gate->WaitForSend(5)); // T's note off: T sounds
        Form->PlaybackTimerTimer(nullptr);
        QCOMPARE(Selected(Form->MemoMorse), QStringLiteral("-"));
        QCOMPARE(Form->MemoMorse->textCursor().selectionStart(), 2);
        QCOMPARE(Selected(Form->Edit1), QStringLiteral("T"));
        Gate->Open();

        QTRY_COMPARE(Form->BtnPlay->text(), QStringLiteral("Play"));
        QCOMPARE(Selected(Form->MemoMorse), QString());
        QCOMPARE(Selected(Form->Edit1), QString());
        QVERIFY(Form->Messages->empty());
    }

    void closingDuringPlaybackStopsAndEndsThePlayer()
    {
        auto Form = ShownForm();
        Form->Edit1->setPlainText(QStringLiteral("SOS"));
        Form->CheckLoop->setChecked(true);
        const QSet<QString> ThreadsBefore = Threads();
        Form->BtnPlayClick(nullptr);
        const auto Recording = Form->Recording;
        const auto Messages = Form->Messages;
        QVERIFY(Recording->WaitForEvents(3, std::chrono::seconds(5))); // open, program change, first note on
        const QSet<QString> PlayerThreads = Threads() - ThreadsBefore;
        QVERIFY(!PlayerThreads.isEmpty());
        Form.reset();

        const auto Events = Recording->Events();
        QVERIFY(Events.size() >= 5);
        QCOMPARE(Events[Events.size() - 2].Call, TMidiCall::Reset);
        QCOMPARE(Events.back().Call, TMidiCall::Close);
        QVERIFY(!Threads().intersects(PlayerThreads));
        QCoreApplication::processEvents();
        QVERIFY(Messages->empty());
    }

    void closingAfterPlaybackFreesTheKeptPlayer()
    {
        auto Form = ShownForm();
        Form->Edit1->setPlainText(QStringLiteral("E"));
        const QSet<QString> ThreadsBefore = Threads();
        Form->BtnPlayClick(nullptr);
        const QSet<QString> PlayerThreads = Threads() - ThreadsBefore;
        QTRY_COMPARE_WITH_TIMEOUT(Form->BtnPlay->text(), QStringLiteral("Play"), 5000);
        QVERIFY(Form->Player());
        const auto Messages = Form->Messages;
        Form.reset();
        QVERIFY(!Threads().intersects(PlayerThreads));
        QVERIFY(Messages->empty());
    }
};

QTEST_MAIN(TWindowTests)
#include "WindowTests.moc"
