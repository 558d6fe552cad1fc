// The input memo: a plain text edit that holds at most a given number of UTF-16 units, however text arrives.
#include "InputMemo.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>

TInputMemo::TInputMemo(QWidget* Parent) : TFramedMemo(Parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, &TInputMemo::CutToLimit);
}

void TInputMemo::SetMaxLength(int MaxLength)
{
    FMaxLength = MaxLength;
    // A text within the new limit stays as it is: no edit, no Change.
    if (FMaxLength > 0 && toPlainText().size() > FMaxLength)
        CutToLimit();
}

// Runs after every edit. What the edit inserted lies between the parts that the text before and
// after it have in common at their starts and ends; what goes beyond the limit is cut from its end.
void TInputMemo::CutToLimit()
{
    const QString Text = toPlainText();
    const QString Before = std::exchange(FText, Text);
    if (FMaxLength <= 0 || Text.size() <= FMaxLength) {
        emit Change();
        return;
    }
    const qsizetype Shorter = std::min(Text.size(), Before.size());
    qsizetype Prefix = 0;
    while (Prefix < Shorter && Text[Prefix] == Before[Prefix])
        ++Prefix;
    qsizetype Suffix = 0;
    while (Suffix < Shorter && Text[Text.size() - 1 - Suffix] == Before[Before.size() - 1 - Suffix])
        ++Suffix;
    // The latest place the inserted text can have gone to; when it repeats its neighbours ("a"
    // typed into "aa") it may as well have gone earlier, and the caret, which stands after what
    // was typed, pasted or dropped, tells where.
    qsizetype To = Text.size() - std::min(Suffix, Shorter - Prefix);
    const qsizetype Inserted = To - Prefix;
    const qsizetype Caret = textCursor().position();
    if (Caret < To && Caret >= Inserted && Text.size() - Caret <= Suffix)
        To = Caret;
    qsizetype From = To - (Text.size() - FMaxLength);
    // A text that was too long before this edit (a limit set later) keeps its start.
    if (From < To - Inserted) {
        From = FMaxLength;
        To = Text.size();
    }

    // Cutting is part of the edit that overflowed, so one undo takes back both.
    QTextCursor Cursor(document());
    Cursor.joinPreviousEditBlock();
    Cursor.setPosition(int(From));
    Cursor.setPosition(int(To), QTextCursor::KeepAnchor);
    Cursor.removeSelectedText();
    Cursor.endEditBlock(); // the removal's own textChanged reports the change
}
