// Whether the window can open at all: Qt aborts when no platform it tries can start, so ask first.
#pragma once

// True when the display that Qt will try answers: the Wayland compositor, the X server, or a
// platform named in QT_QPA_PLATFORM that needs no display (offscreen and the like).
bool CanOpenWindow();
