// The save dialog's size and columns, roomy enough to show each file's name, size, type and date.
#pragma once

class QFileDialog;

// Sizes Dialog (800 × 520 at scale 1) and, in Qt's own dialog, fits the size, type and date
// columns to what each folder shows; a native dialog lays itself out.
void SizeSaveDialog(QFileDialog* Dialog);
