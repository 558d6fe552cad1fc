// The program's icon, in the six sizes a desktop asks for, from the PNGs compiled into the program.
#include "WindowIcon.h"

QIcon VossikIcon()
{
    QIcon Icon;
    for (const int Size : {16, 32, 48, 64, 128, 256})
        Icon.addFile(QStringLiteral(":/icons/%1.png").arg(Size), QSize(Size, Size));
    return Icon;
}
