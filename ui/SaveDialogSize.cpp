// The save dialog's size and columns, roomy enough to show each file's name, size, type and date.
#include "SaveDialogSize.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

void SizeSaveDialog(QFileDialog* Dialog)
{
    Dialog->resize(800, 520);
    auto* const View = Dialog->findChild<QTreeView*>();
    auto* const Model = View ? qobject_cast<QFileSystemModel*>(View->model()) : nullptr;
    if (!Model)
        return;
    // Qt sizes these columns once for a short date and a small size, so longer ones are elided;
    // they are fitted again whenever a folder has been read. The name column keeps its width.
    QObject::connect(Model, &QFileSystemModel::directoryLoaded, View, [View] {
        for (int Column = 1; Column < View->header()->count(); ++Column)
            View->resizeColumnToContents(Column);
    });
}
