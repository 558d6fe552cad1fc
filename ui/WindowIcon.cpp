// The program's icon, drawn at start-up in the six sizes a desktop asks for.
#include "WindowIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Drawn on a 64-unit grid and scaled, so every size shows the same picture.
QPixmap DrawIcon(int Size)
{
    QPixmap Pixmap(Size, Size);
    Pixmap.fill(Qt::transparent);
    QPainter Painter(&Pixmap);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.scale(Size / 64.0, Size / 64.0);

    QLinearGradient Background(0, 0, 0, 64);
    Background.setColorAt(0, QColor(0x2b, 0x5f, 0xa8));
    Background.setColorAt(1, QColor(0x17, 0x33, 0x66));
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Background);
    Painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    Painter.setBrush(QColor(0xff, 0xd5, 0x4a));
    Painter.drawEllipse(QRectF(9, 39, 10, 10));                  // dot
    Painter.drawRoundedRect(QRectF(24, 40, 30, 8), 4, 4);        // dash

    Painter.setBrush(Qt::white);
    Painter.drawEllipse(QRectF(14, 20, 14, 10));                 // note head
    Painter.drawRect(QRectF(25, 8, 3, 17));                      // stem
    QPainterPath Flag;
    Flag.moveTo(28, 8);
    Flag.cubicTo(34, 10, 40, 14, 36, 22);
    Flag.cubicTo(36, 17, 32, 15, 28, 15);
    Flag.closeSubpath();
    Painter.drawPath(Flag);
    return Pixmap;
}

} // namespace

QIcon VossikIcon()
{
    QIcon Icon;
    for (const int Size : {16, 32, 48, 64, 128, 256})
        Icon.addPixmap(DrawIcon(Size));
    return Icon;
}
