// A plain text edit whose frame is drawn whole at every scale factor.
#pragma once

#include <QPlainTextEdit>

// At a fractional scale factor Qt rounds the viewport and the scroll bar to device pixels that
// cover the row or column in which the memo's own frame line falls, so the frame, painted before
// them, loses its bottom edge. The memo paints its frame once more above them.
class TFramedMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TFramedMemo(QWidget* Parent);

protected:
    bool event(QEvent* Event) override;

private:
    class TFrameOnTop;
    TFrameOnTop* FFrameOnTop = nullptr; // set once the memo's own parts exist
};
