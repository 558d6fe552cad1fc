// Closes every window when SIGINT, SIGTERM or SIGHUP arrives, as the close button does.
#pragma once

#include "MorseEngine.h"

#include <QSocketNotifier>

// The signal handler only wakes the event loop; the loop closes the windows, so the window's
// own destruction stops the player, waits for it and frees it. Create after the application.
class TCloseOnStopSignals {
public:
    TCloseOnStopSignals();
    // The signal that closed the windows, or 0; the program ends by it once everything is freed.
    int Caught() const { return FSignals.Caught(); }

private:
    vossik::TStopSignals FSignals;
    QSocketNotifier FNotifier;
};
