// The program's icon, in the small sizes a window shows, from the PNGs compiled into the program.
#include "WindowIcon.h"

#include <QDir>
#include <QPixmap>

QIcon VossikIcon()
{
    // The build compiles in one PNG per size, so the icon has exactly the sizes it rendered. Naming
    // the format keeps Qt from loading every image plugin to find out what the files are.
    QIcon Icon;
    for (const QFileInfo& Png : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files))
        Icon.addPixmap(QPixmap(Png.filePath(), "PNG"));
    return Icon;
}
