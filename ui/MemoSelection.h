// Selecting in a memo the way the playback highlight needs it.
#pragma once

class QPlainTextEdit;

// Puts the caret at Position and selects Length units from there, scrolled into view;
// a range beyond the memo's text selects nothing.
void SelectInMemo(QPlainTextEdit* Memo, int Position, int Length);

// Removes the selection; the caret stays where the selected text began.
void CollapseSelection(QPlainTextEdit* Memo);
