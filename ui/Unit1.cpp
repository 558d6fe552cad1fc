// The main window's controls, their layout and bindings, and the window's creation, first showing and destruction.
#include "Unit1.h"

#include "SaveDialogSize.h"
#include "Scaling.h"
#include "WindowIcon.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>

namespace {

template <typename TControl, typename... TArgs>
TControl* Place(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height, TArgs&&... Args)
{
    auto* Control = new TControl(std::forward<TArgs>(Args)..., Parent);
    Control->setObjectName(QString::fromLatin1(Name));
    Control->setGeometry(Left, Top, Width, Height);
    // Only the window's own surface shows the hand; controls keep the usual pointer.
    Control->setCursor(Qt::ArrowCursor);
    return Control;
}

// A memo keeps its selection visible without the focus: the playback highlight is a selection.
void KeepSelectionVisible(QPlainTextEdit* Memo)
{
    QPalette Palette = Memo->palette();
    for (const auto Role : {QPalette::Highlight, QPalette::HighlightedText})
        Palette.setColor(QPalette::Inactive, Role, Palette.color(QPalette::Active, Role));
    Memo->setPalette(Palette);
}

void SetupMemo(QPlainTextEdit* Memo)
{
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setTabChangesFocus(true);
    KeepSelectionVisible(Memo);
}

// The families of the list that are installed, or the whole list when none is. Qt passes over a
// missing family too, but only after sorting every font of the system for a substitute: for the
// two missing on most Linux systems, a tenth of the window's start-up. The installed families are
// looked up by name in the font database's own list, since asking for each one by name runs
// fontconfig's substitution rules every time.
QStringList InstalledFamilies(const QStringList& Families)
{
    const QStringList System = QFontDatabase::families();
    QStringList Installed;
    for (const QString& Family : Families)
        if (System.contains(Family, Qt::CaseInsensitive))
            Installed << Family;
    return Installed.isEmpty() ? Families : Installed;
}

QFont FontOf(const QStringList& Families, int PixelSize, QFont::StyleHint Hint)
{
    QFont Font;
    Font.setFamilies(InstalledFamilies(Families));
    Font.setStyleHint(Hint);
    Font.setPixelSize(PixelSize);
    return Font;
}

// A modal box with one OK button over Window, in the window's font: a box is a window of its
// own and would not take that font by itself.
void ShowMessageBox(QWidget* Window, QMessageBox::Icon Icon, const QString& Text)
{
    QMessageBox Box(Icon, Window->windowTitle(), Text, QMessageBox::Ok, Window);
    Box.setFont(Window->font());
    Box.exec();
}

} // namespace

TForm1::TForm1() : QWidget(nullptr)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vossik " VOSSIK_VERSION));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The icon follows the window's first frame: decoded and sent to the X server before it, it
    // would only hold the window back. Dialogs and message boxes show it too.
    QTimer::singleShot(0, this, [this] {
        setWindowIcon(VossikIcon());
        QApplication::setWindowIcon(windowIcon());
    });
    setFont(FontOf({QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")}, 16,
                   QFont::SansSerif));
    // The application's font too: a memo lays out its empty document in the application's font
    // before it takes the window's, and any other font would be loaded at start-up for that alone.
    // The save dialog then shows the window's font as the message boxes do.
    QApplication::setFont(font());
    setCursor(Qt::PointingHandCursor);
    setFixedSize(711, 582);

    CreateControls();
    BindEvents();
    FormCreate(this);
}

void TForm1::CreateControls()
{
    Label1 = Place<QLabel>(this, "Label1", 24, 20, 142, 21, QStringLiteral("Text (Latin / Russian)"));
    Label2 = Place<QLabel>(this, "Label2", 552, 20, 117, 21, QStringLiteral("https://vossik.example.org"));
    Label2->hide();
    LabelMorse = Place<QLabel>(this, "LabelMorse", 296, 20, 194, 21, QStringLiteral("Morse code ( / = word gap )"));
    LabelCurrentChar = Place<QLabel>(this, "LabelCurrentChar", 304, 32, 7, 21, QStringLiteral("_"));

    Edit1 = Place<TInputMemo>(this, "Edit1", 24, 48, 256, 196);
    SetupMemo(Edit1);
    MemoMorse = Place<TFramedMemo>(this, "MemoMorse", 296, 48, 385, 196);
    SetupMemo(MemoMorse);
    MemoMorse->setReadOnly(true);
    MemoMorse->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoMorse->setFont(FontOf({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono")}, 18,
                              QFont::Monospace));

    Button2 = Place<QPushButton>(this, "Button2", 495, 223, 186, 49, QStringLiteral("Test letter case"));
    Button2->setFocusPolicy(Qt::NoFocus);
    Button2->hide();
    LabelNotePitch = Place<QLabel>(this, "LabelNotePitch", 392, 257, 72, 21, QStringLiteral("Note pitch"));
    Button1 = Place<QPushButton>(this, "Button1", 24, 260, 346, 49);
    Button1->setCursor(Qt::PointingHandCursor);
    BtnPlay = Place<QPushButton>(this, "BtnPlay", 528, 260, 153, 49, QStringLiteral("Play"));
    BtnPlay->setCursor(Qt::PointingHandCursor);
    SpinEdit1 = Place<TSpinEdit>(this, "SpinEdit1", 392, 282, 67, 32, 21, 108, 77);
    LabelNotePitch->setBuddy(SpinEdit1);
    Label3 = Place<QLabel>(this, "Label3", 479, 285, 17, 21, QStringLiteral("F5"));

    LabelMode = Place<QLabel>(this, "LabelMode", 24, 332, 43, 21, QStringLiteral("Mode:"));
    RadioMorse = Place<QRadioButton>(this, "RadioMorse", 88, 328, 165, 29, QStringLiteral("Morse (18 WPM)"));
    RadioMorse->setChecked(true);
    RadioMusical = Place<QRadioButton>(this, "RadioMusical", 270, 328, 118, 29, QStringLiteral("Musical"));
    CheckLoop = Place<QCheckBox>(this, "CheckLoop", 528, 326, 153, 29, QStringLiteral("Loop playback"));
    CheckLoop->setToolTip(QStringLiteral("Repeat until Stop. Uncheck to finish after this pass."));

    GroupMusic = Place<QGroupBox>(this, "GroupMusic", 24, 371, 657, 133, QStringLiteral("Musical settings"));
    LabelBPM = Place<QLabel>(GroupMusic, "LabelBPM", 16, 25, 32, 21, QStringLiteral("BPM"));
    SpinBPM = Place<TSpinEdit>(GroupMusic, "SpinBPM", 16, 49, 94, 32, 20, 300, 120);
    SpinBPM->setToolTip(QStringLiteral("Quarter notes per minute, including in 6/8."));
    LabelMeter = Place<QLabel>(GroupMusic, "LabelMeter", 144, 25, 103, 21, QStringLiteral("Time signature"));
    SpinBeats = Place<TSpinEdit>(GroupMusic, "SpinBeats", 144, 49, 60, 32, 1, 16, 4);
    LabelSlash = Place<QLabel>(GroupMusic, "LabelSlash", 209, 54, 6, 21, QStringLiteral("/"));
    ComboBeatUnit = Place<QComboBox>(GroupMusic, "ComboBeatUnit", 226, 49, 70, 29);
    ComboBeatUnit->addItems({QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("16")});
    ComboBeatUnit->setCurrentIndex(1);
    LabelDot = Place<QLabel>(GroupMusic, "LabelDot", 342, 25, 73, 21, QStringLiteral("Dot length"));
    ComboDot = Place<QComboBox>(GroupMusic, "ComboDot", 342, 49, 106, 29);
    ComboDot->addItems({QStringLiteral("1/8"), QStringLiteral("1/16"), QStringLiteral("1/32")});
    ComboDot->setCurrentIndex(2);
    CheckAlignWords = Place<QCheckBox>(GroupMusic, "CheckAlignWords", 16, 94, 620, 25,
                                       QStringLiteral("Start each word on a bar (extend pauses)"));
    CheckAlignWords->setChecked(true);

    LabelTiming = Place<QLabel>(this, "LabelTiming", 24, 516, 657, 25);
    LabelCopyright = Place<QLabel>(this, "LabelCopyright", 24, 548, 657, 21,
                                   QStringLiteral("\u00A9 2026 Vossik contributors"));
    LabelCopyright->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    PlaybackTimer = new QTimer(this);
    PlaybackTimer->setObjectName(QStringLiteral("PlaybackTimer"));
    PlaybackTimer->setInterval(15);
    PlaybackTimer->setTimerType(Qt::PreciseTimer);

    // The fallback fonts may be wider than the designed one; a caption is never cut off. A caption
    // that then runs under a neighbouring control (Label3's "Invalid Note" under Play) lies beneath it.
    for (QLabel* Label : findChildren<QLabel*>()) {
        if (Label != LabelTiming && Label != LabelCopyright)
            FitToText(Label);
        Label->lower();
    }

    QWidget* const TabOrder[] = {Edit1,        Button1,   BtnPlay, SpinEdit1,     RadioMorse,
                                 RadioMusical, CheckLoop, SpinBPM, SpinBeats,     ComboBeatUnit,
                                 ComboDot,     CheckAlignWords,     MemoMorse};
    for (std::size_t I = 0; I + 1 < std::size(TabOrder); ++I)
        QWidget::setTabOrder(TabOrder[I], TabOrder[I + 1]);
}

void TForm1::FitToText(QLabel* Label) { Label->resize(Label->sizeHint().width(), Label->height()); }

template <typename TSender, typename TSignal>
void TForm1::Bind(TSender* Sender, TSignal Signal, void (TForm1::*Handler)(QObject*))
{
    connect(Sender, Signal, this, [this, Sender, Handler] { Guarded([&] { (this->*Handler)(Sender); }); });
}

void TForm1::BindEvents()
{
    Bind(Edit1, &TInputMemo::Change, &TForm1::Edit1Change);
    Bind(PlaybackTimer, &QTimer::timeout, &TForm1::PlaybackTimerTimer);
    Bind(Button1, &QPushButton::clicked, &TForm1::Button1Click);
    Bind(BtnPlay, &QPushButton::clicked, &TForm1::BtnPlayClick);
    Bind(Button2, &QPushButton::clicked, &TForm1::Button2Click);
    Bind(CheckLoop, &QCheckBox::toggled, &TForm1::CheckLoopClick);
    Bind(SpinEdit1, &TSpinEdit::Change, &TForm1::SpinEdit1Change);
    Bind(RadioMorse, &QRadioButton::toggled, &TForm1::SettingsChange);
    Bind(RadioMusical, &QRadioButton::toggled, &TForm1::SettingsChange);
    Bind(SpinBPM, &TSpinEdit::Change, &TForm1::SettingsChange);
    Bind(SpinBeats, &TSpinEdit::Change, &TForm1::SettingsChange);
    Bind(ComboBeatUnit, &QComboBox::currentIndexChanged, &TForm1::SettingsChange);
    Bind(ComboDot, &QComboBox::currentIndexChanged, &TForm1::SettingsChange);
    Bind(CheckAlignWords, &QCheckBox::toggled, &TForm1::SettingsChange);
}

void TForm1::Guarded(const std::function<void()>& Handler)
{
    // A window being destroyed handles nothing more.
    if (FClosing)
        return;
    try {
        Handler();
    } catch (const std::exception& Error) {
        ShowError(QString::fromUtf8(Error.what()));
    } catch (...) {
        ShowError(QStringLiteral("An unexpected error occurred."));
    }
}

void TForm1::FormCreate(QObject*)
{
    Edit1->setPlainText(QStringLiteral("TEST TEST SOS SOS"));
    Edit1->SetMaxLength(10000);
    Button1->setText(QStringLiteral("Save to MIDI"));
    LabelCurrentChar->hide();
    SpinEdit1Change(nullptr);
    SettingsChange(nullptr);
    Edit1Change(nullptr);
}

void TForm1::FormShow(QObject*)
{
    setFixedSize(LabelTiming->x() + LabelTiming->width() + Edit1->x(),
                 LabelCopyright->y() + LabelCopyright->height() + ScaledMargin(12, *this));
    // Only now does the Morse memo know its real text area, so wrap again.
    Edit1Change(nullptr);
}

void TForm1::showEvent(QShowEvent* Event)
{
    // Restoring from the task bar is no new showing of the window.
    if (!Event->spontaneous())
        Guarded([this] { FormShow(this); });
    QWidget::showEvent(Event);
}

TForm1::~TForm1()
{
    FClosing = true;
    PlaybackTimer->stop();
    if (FPlayer) {
        FPlayer->SetOnTerminate({});
        FPlayer->Stop();
        FPlayer->WaitFor();
        FPlayer.reset(); // clears the field before the player is freed
    }
    // Destroy the controls while this window is whole, so no signal of theirs meets a half-destroyed one.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void TForm1::ShowInformation(const QString& Text) { ShowMessageBox(this, QMessageBox::Information, Text); }

void TForm1::ShowError(const QString& Text) { ShowMessageBox(this, QMessageBox::Critical, Text); }

QFileDialog* TForm1::SaveDialog1()
{
    if (!FSaveDialog1) {
        FSaveDialog1 = new QFileDialog(this);
        FSaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
        FSaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
        FSaveDialog1->setFileMode(QFileDialog::AnyFile);
        FSaveDialog1->setNameFilter(QStringLiteral("MIDI file (*.mid)"));
        FSaveDialog1->setDefaultSuffix(QStringLiteral("mid"));
        FSaveDialog1->setOption(QFileDialog::DontConfirmOverwrite, false);
        SizeSaveDialog(FSaveDialog1);
    }
    return FSaveDialog1;
}

std::optional<QString> TForm1::AskSaveFileName()
{
    QFileDialog* const Dialog = SaveDialog1();
    if (Dialog->exec() != QDialog::Accepted || Dialog->selectedFiles().isEmpty())
        return std::nullopt;
    const QString FileName = Dialog->selectedFiles().constFirst();
    // The next save starts where this one went, also when the name was typed with its folder.
    Dialog->setDirectory(QFileInfo(FileName).absolutePath());
    return FileName;
}

std::unique_ptr<vossik::TMorsePlayer> TForm1::CreatePlayer(const vossik::TMorseSequence& Sequence, std::uint8_t Note)
{
    return std::make_unique<vossik::TMorsePlayer>(Sequence, Note);
}
