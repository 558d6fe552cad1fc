// The timing summary of the settings panel: the length of a dot and the line that shows dot, dash and word gap.
#pragma once

#include "MorseEngine.h"

#include <QLocale>
#include <QString>

// Milliseconds of one dot: fixed at MorseWPM in Morse mode, else a 1/DotDenominator note at the tempo,
// with the quarter note in whole microseconds as the MIDI tempo stores it.
double DotMilliseconds(const vossik::TMorseSettings& Settings);

// "Dot: 66.7 ms   |   Dash: 200.0 ms   |   Word gap: at least 466.7 ms", numbers with one decimal
// digit rounded half away from zero, no digit grouping, and Locale's decimal separator.
QString FormatTimingLine(double DotMs, const QLocale& Locale);
