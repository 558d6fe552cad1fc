// A plain text edit whose frame is drawn whole at every scale factor.
#include "FramedMemo.h"

#include <QPainter>

// A see-through child above the viewport and the scroll bars that paints only the memo's frame.
class TFramedMemo::TFrameOnTop : public QWidget {
public:
    explicit TFrameOnTop(TFramedMemo* Memo) : QWidget(Memo), FMemo(Memo)
    {
        // Clicks, the wheel, drops and the pointer's shape belong to the memo's parts beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter Painter(this);
        FMemo->drawFrame(&Painter);
    }

private:
    TFramedMemo* FMemo;
};

TFramedMemo::TFramedMemo(QWidget* Parent) : QPlainTextEdit(Parent) { FFrameOnTop = new TFrameOnTop(this); }

bool TFramedMemo::event(QEvent* Event)
{
    const bool Handled = QPlainTextEdit::event(Event);
    if (FFrameOnTop) {
        if (Event->type() == QEvent::Resize)
            FFrameOnTop->setGeometry(rect());
        // Laying out its parts raises the scroll bars; the frame goes back above them.
        if (children().constLast() != FFrameOnTop)
            FFrameOnTop->raise();
    }
    return Handled;
}
