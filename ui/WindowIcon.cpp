// The program's icon, in the six sizes a desktop asks for, from the PNGs compiled into the program.
#include "WindowIcon.h"

#include <QDir>

QIcon VossikIcon()
{
    // The build compiles in one PNG per size, so the icon has exactly the sizes it rendered.
    QIcon Icon;
    for (const QFileInfo& Png : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files))
        Icon.addFile(Png.filePath());
    return Icon;
}
