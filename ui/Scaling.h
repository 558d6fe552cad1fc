// Pixel-density arithmetic for the window: MulDiv, the window's density and margins given at 96 pixels per inch.
#pragma once

#include <QWidget>
#include <QtMath>

#include <cstdint>

// Number * Numerator / Denominator in 64 bits, rounded to the nearest integer (halves away from zero).
constexpr int MulDiv(int Number, int Numerator, int Denominator)
{
    const std::int64_t Product = std::int64_t{Number} * Numerator;
    const std::int64_t Half = (Denominator < 0 ? -Denominator : Denominator) / 2;
    const bool Negative = (Product < 0) != (Denominator < 0);
    return static_cast<int>((Product + (Negative ? -Half : Half)) / Denominator);
}

// The density the window stands at, in pixels per inch; 96 means scale 1.
inline int CurrentPPI(const QWidget& Widget)
{
    return qRound(Widget.logicalDpiX() * Widget.devicePixelRatioF());
}

// A length given in pixels at 96 pixels per inch, scaled to the window's density with MulDiv,
// in the logical pixels Qt lays widgets out in (Qt itself multiplies them by the device pixel ratio).
inline int ScaledMargin(int PixelsAt96, const QWidget& Widget)
{
    return qRound(MulDiv(PixelsAt96, CurrentPPI(Widget), 96) / Widget.devicePixelRatioF());
}
