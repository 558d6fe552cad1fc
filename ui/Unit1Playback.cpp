// Playback commands of the main window: reading the sequence, Play/Stop, looping and the end of a playback.
#include "Unit1.h"

#include "MemoSelection.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

bool TForm1::ReadSequence(vossik::TMorseSequence& Sequence)
{
    Sequence = {};
    const QString Text = Edit1->toPlainText();
    if (std::none_of(Text.cbegin(), Text.cend(), [](QChar C) { return C.unicode() > 0x20; })) {
        ShowInformation(QStringLiteral("Enter text to encode."));
        return false;
    }
    try {
        Sequence = vossik::BuildMorseSequence(Text.toStdU16String(), ReadSettings());
    } catch (const vossik::EArgumentException& Error) {
        ShowInformation(QString::fromUtf8(Error.what()));
        return false;
    }
    if (Sequence.Notes.empty()) {
        ShowInformation(QStringLiteral("No supported characters. Use Latin or Russian letters, digits or punctuation."));
        return false;
    }
    return true;
}

std::uint8_t TForm1::ReadNotePitch()
{
    // A value typed beyond the range and not yet clamped must not reach a file or an output
    // as some other key: clamp it now, as the field would on losing the focus.
    SpinEdit1->ClampToRange();
    return static_cast<std::uint8_t>(std::clamp(SpinEdit1->value(), SpinEdit1->minimum(), SpinEdit1->maximum()));
}

void TForm1::BtnPlayClick(QObject*)
{
    if (FPlayer) {
        if (FPlaying) {
            FPlayer->Stop();
            BtnPlay->setEnabled(false);
            return;
        }
        FPlayer.reset();
    }
    vossik::TMorseSequence Sequence;
    if (!ReadSequence(Sequence))
        return;
    SetMorseDisplay(Sequence.DisplayText);
    FSourceOffsets.assign(Sequence.DisplayText.size(), 0);
    for (const vossik::TMorseNote& Note : Sequence.Notes)
        FSourceOffsets.at(Note.DisplayStart) = Note.SourceStart;
    SelectInMemo(Edit1, 0, 0);
    SelectInMemo(MemoMorse, 0, 0);
    FLastDisplayPosition = -1;

    FPlayer = CreatePlayer(Sequence, ReadNotePitch());
    FPlayer->SetLoopEnabled(CheckLoop->isChecked());
    // The end arrives on the player's thread; the queued call brings it to this one, and is
    // dropped if the window is gone by then.
    FPlayer->SetOnTerminate([this](vossik::TMorsePlayer& Player) {
        QMetaObject::invokeMethod(
            this, [this, &Player] { Guarded([&] { PlaybackFinished(Player); }); }, Qt::QueuedConnection);
    });
    FPlaying = true;
    BtnPlay->setText(QStringLiteral("Stop"));
    Edit1->setReadOnly(true);
    SpinEdit1->setEnabled(false);
    SettingsChange(nullptr);
    FPlayer->Start();
    PlaybackTimer->start();
}

void TForm1::CheckLoopClick(QObject*)
{
    if (FPlaying && FPlayer)
        FPlayer->SetLoopEnabled(CheckLoop->isChecked());
}

void TForm1::PlaybackFinished(vossik::TMorsePlayer& Sender)
{
    if (FClosing)
        return;
    FPlaying = false;
    PlaybackTimer->stop();
    CollapseSelection(MemoMorse);
    BtnPlay->setText(QStringLiteral("Play"));
    CollapseSelection(Edit1);
    BtnPlay->setEnabled(true);
    Edit1->setReadOnly(false);
    SpinEdit1->setEnabled(true);
    SettingsChange(nullptr);
    if (!Sender.ErrorText().empty())
        ShowError(QStringLiteral("Could not play MIDI: ") + QString::fromStdString(Sender.ErrorText()));
}
