/*
 * Holds a colour as three channels clamped to the range 0 to 1, and converts it from and to hex
 * text, HSL and QColor. The constructor clamps every channel, so parsed and converted colours
 * always end in range. Text output rounds each channel to the nearest byte.
 */
#include "preview/snipwise/rgbcolor.h"

#include <QChar>
#include <cmath>

namespace {

double checkedChannel(double value)
{
    Q_ASSERT(value >= 0.0 && value <= 1.0);
    // Debug builds assert on out-of-range input. Release builds clamp it, and NaN becomes 0.
    if (!(value >= 0.0)) // also catches NaN
        return 0.0;
    return value > 1.0 ? 1.0 : value;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Spaces (general category Zs) and the tab; line breaks are not stripped.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

double hueToChannel(double p, double q, double t)
{
    // t is wrapped only once. That is enough for a hue in 0..1 shifted by plus or minus one third.
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    // The products are evaluated left to right on purpose: the results must match to the bit.
    if (6 * t < 1)
        return p + (q - p) * 6 * t;
    if (2 * t < 1)
        return q;
    if (3 * t < 2)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

} // namespace

RGBColor::RGBColor(double red, double green, double blue)
    : m_red(checkedChannel(red)), m_green(checkedChannel(green)), m_blue(checkedChannel(blue))
{
}

std::optional<RGBColor> RGBColor::fromHex(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    QStringView digits = text.mid(begin, end - begin);
    // Example: " #0fa " loses its blanks and the "#", and the three digits double to 00, ff and
    // aa.
    if (digits.startsWith(u'#'))
        digits = digits.mid(1);
    else if (digits.startsWith(u"0x"))
        digits = digits.mid(2);

    int values[6];
    if (digits.size() == 3) {
        for (int i = 0; i < 3; ++i)
            values[2 * i] = values[2 * i + 1] = hexDigit(digits[i]);
    } else if (digits.size() == 6) {
        for (int i = 0; i < 6; ++i)
            values[i] = hexDigit(digits[i]);
    } else {
        return std::nullopt;
    }
    // A non-hex character leaves hexDigit's -1 in the array, which rejects the whole text.
    for (int v : values) {
        if (v < 0)
            return std::nullopt;
    }
    return RGBColor((values[0] * 16 + values[1]) / 255.0, (values[2] * 16 + values[3]) / 255.0,
                    (values[4] * 16 + values[5]) / 255.0);
}

RGBColor RGBColor::fromHSL(double hue, double saturation, double lightness)
{
    // Without saturation every channel equals the lightness, which gives a grey.
    if (saturation == 0)
        return RGBColor(lightness, lightness, lightness);
    const double q = lightness < 0.5 ? lightness * (1 + saturation)
                                     : lightness + saturation - lightness * saturation;
    // Example: lightness 0.5 and saturation 1 give q = 1 and p = 0, so hue 0 yields red 1, green 0
    // and blue 0.
    const double p = 2 * lightness - q;
    return RGBColor(hueToChannel(p, q, hue + 1.0 / 3), hueToChannel(p, q, hue),
                    hueToChannel(p, q, hue - 1.0 / 3));
}

int RGBColor::channelByte(double channel)
{
    // Nearest, not up: ceil would turn floating-point noise (0.6000000000000001) into a wrong byte.
    const double scaled = std::floor(channel * 255 + 0.5);
    // Example: 0.6 scales to about 153.5 and floors to 153. NaN and negative values fail this
    // comparison and give 0.
    if (!(scaled >= 0))
        return 0;
    return scaled > 255 ? 255 : int(scaled);
}

QString RGBColor::hexString() const
{
    return QString::asprintf("#%02X%02X%02X", channelByte(m_red), channelByte(m_green),
                             channelByte(m_blue));
}

QString RGBColor::rgbText() const
{
    return QStringLiteral("rgb(%1, %2, %3)")
        .arg(channelByte(m_red))
        .arg(channelByte(m_green))
        .arg(channelByte(m_blue));
}

QColor RGBColor::toQColor() const
{
    return QColor::fromRgbF(float(m_red), float(m_green), float(m_blue));
}
