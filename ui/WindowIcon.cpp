// The program's icon, in the small sizes a window shows, from the PNGs compiled into the program.
#include "WindowIcon.h"

#include <QDir>
#include <QImageReader>
#include <QPixmap>

QIcon VossikIcon()
{
    // The build compiles in one PNG per size, so the icon has exactly the sizes it rendered.
    QIcon Icon;
    for (const QFileInfo& Png : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files)) {
        // Read as PNG straight away: guessing the format would load every image plugin first.
        QImageReader Reader(Png.filePath(), "png");
        Reader.setAutoDetectImageFormat(false);
        Icon.addPixmap(QPixmap::fromImage(Reader.read()));
    }
    return Icon;
}
