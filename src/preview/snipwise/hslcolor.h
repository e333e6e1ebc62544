#pragma once

#include "preview/snipwise/rgbcolor.h"

#include <QString>

// Hue as a fraction of a full turn, saturation and lightness from 0 to 1. No range check.
struct HSLColor
{
    double hue = 0;
    double saturation = 0;
    double lightness = 0;

    static HSLColor fromRGB(double red, double green, double blue);
    static HSLColor fromRGB(const RGBColor &color) { return fromRGB(color.red(), color.green(), color.blue()); }

    // hsl(H, S%, L%) with one decimal each and a trailing ".0" dropped.
    QString hslText() const;

    friend bool operator==(const HSLColor &, const HSLColor &) = default;
};
