// TCloseOnStopSignals: the wake-up pipe of the stop signals, watched by the event loop.
#include "CloseOnStopSignals.h"

#include <QApplication>

#include <unistd.h>

TCloseOnStopSignals::TCloseOnStopSignals() : FNotifier(FSignals.WakeFd(), QSocketNotifier::Read)
{
    QObject::connect(&FNotifier, &QSocketNotifier::activated, [this] {
        char Bytes[16];
        while (read(FSignals.WakeFd(), Bytes, sizeof Bytes) > 0) {
        }
        // Should any window refuse to close, the program still ends.
        QApplication::closeAllWindows();
        QApplication::quit();
    });
}
