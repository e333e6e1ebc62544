#pragma once

#include <QColor>
#include <QString>
#include <QStringView>
#include <optional>

// A colour as three channels from 0 to 1, kept as doubles so that the texts
// derived from it do not suffer from QColor's float storage.
class RGBColor
{
public:
    RGBColor() = default;
    // Channels outside 0..1 are a programming error; they are clamped in release builds.
    RGBColor(double red, double green, double blue);

    double red() const { return m_red; }
    double green() const { return m_green; }
    double blue() const { return m_blue; }

    // "#abc", "#aabbcc", "0xaabbcc" (surrounding spaces and tabs ignored); none otherwise.
    static std::optional<RGBColor> fromHex(QStringView text);
    // Hue, saturation and lightness each from 0 to 1; bit-exact with the usual formula.
    static RGBColor fromHSL(double hue, double saturation, double lightness);

    // A channel as 0..255, rounded to the nearest value (halves up).
    static int channelByte(double channel);

    QString hexString() const; // #1A2B3C
    QString rgbText() const;   // rgb(26, 43, 60)
    // For painting swatches only: QColor keeps floats.
    QColor toQColor() const;

    friend bool operator==(const RGBColor &, const RGBColor &) = default;

private:
    double m_red = 0;
    double m_green = 0;
    double m_blue = 0;
};
