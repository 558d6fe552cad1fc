// The timing summary of the settings panel: the length of a dot and the line that shows dot, dash and word gap.
#include "TimingLine.h"

#include <cmath>

double DotMilliseconds(const vossik::TMorseSettings& Settings)
{
    if (Settings.Mode != vossik::TMorseMode::mmMusical)
        return 1200.0 / vossik::MorseWPM;
    const std::int64_t QuarterMicroseconds = 60000000 / Settings.BPM;
    return QuarterMicroseconds * 4.0 / (Settings.DotDenominator * 1000.0);
}

namespace {

// One decimal digit, Latin digits, the locale's separator: the user reads his own separator,
// and nothing else about the number changes with the locale.
QString FormatTenths(double Value, const QString& DecimalPoint)
{
    const long long Tenths = std::llround(Value * 10.0);
    return QString::number(Tenths / 10) + DecimalPoint + QString::number(Tenths % 10);
}

} // namespace

QString FormatTimingLine(double DotMs, const QLocale& Locale)
{
    const QString Point = Locale.decimalPoint();
    return QStringLiteral("Dot: %1 ms   |   Dash: %2 ms   |   Word gap: at least %3 ms")
        .arg(FormatTenths(DotMs, Point), FormatTenths(DotMs * 3, Point), FormatTenths(DotMs * 7, Point));
}
