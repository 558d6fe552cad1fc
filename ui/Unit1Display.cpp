// The Morse display of the main window: wrapping the code into MemoMorse and highlighting the sounding tone.
#include "Unit1.h"

#include "MemoSelection.h"
#include "MorseWrap.h"
#include "Scaling.h"

#include <QFontMetrics>
#include <QHash>
#include <QPlainTextEdit>

void TForm1::SetMorseDisplay(const std::u16string& Source)
{
    // Lines may fill the memo's text area less a small margin at the window's density.
    const int Area = MemoMorse->viewport()->width() - 2 * qRound(MemoMorse->document()->documentMargin());
    const QFontMetrics Metrics = MemoMorse->fontMetrics();
    // The display has few distinct codes, so each is shaped once; words are measured whole.
    QHash<QString, int> Widths;
    const TTextWidth TextWidth = [&](std::u16string_view Text) {
        const QString Key = QString::fromRawData(reinterpret_cast<const QChar*>(Text.data()),
                                                 static_cast<qsizetype>(Text.size()));
        const auto Found = Widths.constFind(Key);
        if (Found != Widths.cend())
            return *Found;
        const int Width = Metrics.horizontalAdvance(Key);
        Widths.insert(QString(Key.data(), Key.size()), Width);
        return Width;
    };
    TWrappedMorse Wrapped = WrapMorseDisplay(Source, Area - ScaledMargin(4, *this), TextWidth, u"\n");

    MemoMorse->setPlainText(QString::fromStdU16String(Wrapped.Text));
    FDisplayOffsets = std::move(Wrapped.Offsets);
    SelectInMemo(MemoMorse, 0, 0);
    FLastDisplayPosition = -1;
}

void TForm1::Edit1Change(QObject*)
{
    if (FPlaying)
        return;
    SetMorseDisplay(vossik::BuildMorseSequence(Edit1->toPlainText().toStdU16String()).DisplayText);
    // After an edit the memo shows the end of the code.
    SelectInMemo(MemoMorse, MemoMorse->document()->characterCount() - 1, 0);
}

void TForm1::PlaybackTimerTimer(QObject*)
{
    if (!FPlaying || !FPlayer)
        return;
    const std::int32_t Position = FPlayer->CurrentDisplayPosition();
    // A long tone changes the selection once, so a click into a memo meanwhile stays.
    if (Position == FLastDisplayPosition)
        return;
    FLastDisplayPosition = Position;
    if (Position < 0) {
        CollapseSelection(MemoMorse);
        CollapseSelection(Edit1);
        return;
    }
    if (static_cast<std::size_t>(Position) >= FDisplayOffsets.size())
        return;
    SelectInMemo(MemoMorse, FDisplayOffsets[Position], 1);
    if (static_cast<std::size_t>(Position) >= FSourceOffsets.size())
        return;
    SelectInMemo(Edit1, FSourceOffsets[Position], 1);
}
