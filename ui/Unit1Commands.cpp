// The main window's commands on the whole text: Save to MIDI and the hidden letter-case self-test.
#include "Unit1.h"

#include <QFileInfo>

// ReadSequence has already told the user what is wrong when it returns false, and a cancelled
// dialog ends the save without a message.
void TForm1::Button1Click(QObject*)
{
    vossik::TMorseSequence Sequence;
    if (!ReadSequence(Sequence))
        return;
    const std::optional<QString> FileName = AskSaveFileName();
    if (!FileName)
        return;
    const QString FullPath = QFileInfo(*FileName).absoluteFilePath();
    // Caught here rather than in Guarded, so the message says that the save failed; the return
    // keeps "Saved:" from following it.
    try {
        vossik::SaveMorseMidi(FullPath.toStdU16String(), Sequence, ReadNotePitch());
    } catch (const std::exception& Error) {
        ShowError(QStringLiteral("Could not save MIDI: ") + QString::fromUtf8(Error.what()));
        return;
    }
    ShowInformation(QStringLiteral("Saved: ") + FullPath);
}

// Encodes both alphabets in lower and upper case with no settings passed, then compares the
// results. A mismatch throws, and Guarded shows its text when the button's click started the test.
void TForm1::Button2Click(QObject*)
{
    const vossik::TMorseSequence Lower =
        vossik::BuildMorseSequence(u"abcdefghijklmnopqrstuvwxyz абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
    const vossik::TMorseSequence Upper =
        vossik::BuildMorseSequence(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
    if (Lower.Notes.size() != Upper.Notes.size())
        throw vossik::Exception("Case normalization test failed.");
    if (Lower.TotalTicks != Upper.TotalTicks)
        throw vossik::Exception("Case normalization duration test failed.");
    // The sizes are equal by now, so one index serves both lists.
    for (std::size_t I = 0; I < Lower.Notes.size(); ++I) {
        if (Lower.Notes[I].StartTick != Upper.Notes[I].StartTick ||
            Lower.Notes[I].DurationTicks != Upper.Notes[I].DurationTicks)
            throw vossik::Exception("Case normalization note test failed.");
    }
    ShowInformation(QStringLiteral("Latin and Russian case normalization: OK"));
}
