// The main window TForm1: every control, the playback state the commands share, and at most one player.
#pragma once

#include "InputMemo.h"
#include "MorseEngine.h"
#include "SpinEdit.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    TForm1();
    ~TForm1() override;

    // The controls; each one's objectName is its field name.
    TInputMemo* Edit1;
    QPlainTextEdit* MemoMorse;
    QLabel* LabelMorse;
    QLabel* LabelCopyright;
    QTimer* PlaybackTimer;
    QPushButton* Button1;
    QPushButton* Button2;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* BtnPlay;
    TSpinEdit* SpinEdit1;
    QLabel* Label3;
    QLabel* LabelNotePitch;
    QLabel* LabelCurrentChar;
    QLabel* LabelMode;
    QRadioButton* RadioMorse;
    QRadioButton* RadioMusical;
    QCheckBox* CheckLoop;
    QGroupBox* GroupMusic;
    QLabel* LabelBPM;
    TSpinEdit* SpinBPM;
    QLabel* LabelMeter;
    TSpinEdit* SpinBeats;
    QLabel* LabelSlash;
    QComboBox* ComboBeatUnit;
    QLabel* LabelDot;
    QComboBox* ComboDot;
    QCheckBox* CheckAlignWords;
    QLabel* LabelTiming;
    // The save dialog, made at its first use: it is slow to build, and most starts never save.
    QFileDialog* SaveDialog1();

    // Life cycle.
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);

    // The Morse display and the playback highlight.
    void SetMorseDisplay(const std::u16string& Source);
    void Edit1Change(QObject* Sender);
    void PlaybackTimerTimer(QObject* Sender);

    // The settings panel.
    vossik::TMorseSettings ReadSettings();
    void SettingsChange(QObject* Sender);
    void SpinEdit1Change(QObject* Sender);
    static QString GetNoteName(int MidiNote);

    // The commands.
    bool ReadSequence(vossik::TMorseSequence& Sequence);
    void Button1Click(QObject* Sender);
    void BtnPlayClick(QObject* Sender);
    void CheckLoopClick(QObject* Sender);
    void Button2Click(QObject* Sender);
    void PlaybackFinished(vossik::TMorsePlayer& Sender);

    // The player of the current or the last playback, or none.
    const vossik::TMorsePlayer* Player() const { return FPlayer.get(); }

protected:
    // What the window asks of the desktop; tests answer these instead of a user or a sound card.
    virtual void ShowInformation(const QString& Text);
    virtual void ShowError(const QString& Text);
    // The chosen file name, or nothing when the user cancelled.
    virtual std::optional<QString> AskSaveFileName();
    virtual std::unique_ptr<vossik::TMorsePlayer> CreatePlayer(const vossik::TMorseSequence& Sequence,
                                                               std::uint8_t Note);

    void showEvent(QShowEvent* Event) override;

private:
    void CreateControls();
    void BindEvents();
    // Runs a handler for Qt's event loop: an error it raises is shown, never passed on to Qt.
    void Guarded(const std::function<void()>& Handler);
    template <typename TSender, typename TSignal>
    void Bind(TSender* Sender, TSignal Signal, void (TForm1::*Handler)(QObject*));
    std::uint8_t ReadNotePitch();
    // A label sized to its caption, as labels are unless the layout fixes their size.
    static void FitToText(QLabel* Label);

    QFileDialog* FSaveDialog1 = nullptr;
    std::unique_ptr<vossik::TMorsePlayer> FPlayer;
    bool FClosing = false;
    bool FPlaying = false;
    std::int32_t FLastDisplayPosition = 0;
    std::vector<std::int32_t> FDisplayOffsets;
    std::vector<std::int32_t> FSourceOffsets;
};
