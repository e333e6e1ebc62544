#pragma once

#include "preview/snipwise/rgbcolor.h"
#include "preview/snipwise/snipwisedetectable.h"

#include <QRegularExpression>

// Recognises a text that is, as a whole, one colour in #hex, rgb() or hsl() notation.
class ColorDetector final : public SnipwiseDetectable
{
public:
    using ColorResult = ::ColorResult;

    static const QString hexPattern;
    static const QString rgbPattern;
    static const QString hslPattern;

    // Compiles the three patterns; a pattern that does not compile is fatal.
    ColorDetector();

    std::optional<SnipwiseDetectionResult> detect(const QString &text) const override;
    std::optional<ColorResult> detectColor(const QString &text) const;

    std::optional<RGBColor> parseHexColor(const QString &text) const;
    std::optional<RGBColor> parseRGBColor(const QString &text) const;
    std::optional<RGBColor> parseHSLColor(const QString &text) const;

private:
    enum class Subject { Unchecked, ValidUtf16 };
    std::optional<RGBColor> parseHex(const QString &text, Subject subject) const;
    std::optional<RGBColor> parseRGB(const QString &text, Subject subject) const;
    std::optional<RGBColor> parseHSL(const QString &text, Subject subject) const;

    QRegularExpression m_hexRegex;
    QRegularExpression m_rgbRegex;
    QRegularExpression m_hslRegex;
};
