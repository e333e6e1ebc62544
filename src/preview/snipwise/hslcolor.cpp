/*
 * Converts red, green and blue channels into hue, saturation and lightness, and writes the result
 * as hsl() text whose decimals do not depend on the locale.
 */
#include "preview/snipwise/hslcolor.h"

#include <algorithm>
#include <charconv>

namespace {

// One decimal, point separator, independent of LC_NUMERIC; ties go to even like printf.
QString oneDecimal(double value)
{
    char buffer[64];
    // Adding 0.0 turns a negative zero into positive zero, so it prints as "0" rather than "-0".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0,
                                         std::chars_format::fixed, 1);
    if (ec != std::errc())
        return QStringLiteral("0");
    QLatin1StringView text(buffer, end - buffer);
    if (text.endsWith(QLatin1StringView(".0")))
        text.chop(2);
    return QString(text);
}

} // namespace

HSLColor HSLColor::fromRGB(double red, double green, double blue)
{
    const double max = std::max({red, green, blue});
    const double min = std::min({red, green, blue});
    // Grey input has no hue. Both hue and saturation are 0, which also avoids dividing by a zero
    // spread d.
    if (max == min)
        return HSLColor{0, 0, (min + max) * 0.5};

    const double d = max - min;
    double degrees;
    if (max == red)
        degrees = (green - blue) / d;
    else if (max == green)
        degrees = (blue - red) / d + 2;
    else
        degrees = (red - green) / d + 4;
    degrees *= 60;
    // Example: red 1, green 0, blue 0.5 gives (0 - 0.5) / 1 = -0.5, times 60 is -30, which wraps
    // to 330 degrees.
    if (degrees < 0)
        degrees += 360;

    const double lightness = (min + max) * 0.5;
    const double saturation = lightness <= 0.5 ? d / (max + min) : d / (2 - max - min);
    return HSLColor{degrees / 360, saturation, lightness};
}

QString HSLColor::hslText() const
{
    return QStringLiteral("hsl(") + oneDecimal(hue * 360) + QStringLiteral(", ")
        + oneDecimal(saturation * 100) + QStringLiteral("%, ") + oneDecimal(lightness * 100)
        + QStringLiteral("%)");
}
