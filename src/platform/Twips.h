#pragma once

#include <QRect>

#include <cmath>

// Window places and sizes are given in twips; the screen counts 15 twips to a pixel.
constexpr double kTwipsPerPixel = 15.0;

// Fractions become whole pixels with halves rounded to the even neighbour.
inline int RoundHalfEven(double value) { return int(std::nearbyint(value)); }
inline int TwipsToPixels(double twips) { return RoundHalfEven(twips / kTwipsPerPixel); }
inline double PixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }

// A place and size given in twips, in pixels.
inline QRect TwipsRect(double left, double top, double width, double height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}
