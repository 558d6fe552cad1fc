// Selecting in a memo the way the playback highlight needs it.
#include "MemoSelection.h"

#include <QPlainTextEdit>
#include <QTextCursor>

// Both functions move a copy of the memo's cursor; the memo follows only once setTextCursor hands
// it back.
void SelectInMemo(QPlainTextEdit* Memo, int Position, int Length)
{
    // characterCount() includes the closing paragraph separator: "abc" counts 4, so a range may
    // end at 3 at most.
    if (Position < 0 || Position + Length > Memo->document()->characterCount() - 1)
        return;
    QTextCursor Cursor = Memo->textCursor();
    Cursor.setPosition(Position);
    Cursor.setPosition(Position + Length, QTextCursor::KeepAnchor);
    Memo->setTextCursor(Cursor);
    Memo->ensureCursorVisible();
}

void CollapseSelection(QPlainTextEdit* Memo)
{
    QTextCursor Cursor = Memo->textCursor();
    Cursor.setPosition(Cursor.selectionStart());
    Memo->setTextCursor(Cursor);
}
