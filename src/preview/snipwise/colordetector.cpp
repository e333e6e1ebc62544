#include "preview/snipwise/colordetector.h"

#include "vocabulary/diagnostics.h"

#include <QVarLengthArray>

#include <charconv>
#include <cstdint>

const QString ColorDetector::hexPattern = QStringLiteral(R"(^(#|0x)(?:[0-9a-fA-F]{3}){1,2}$)");
const QString ColorDetector::rgbPattern = QStringLiteral(R"(^rgb\((\d+),\s*(\d+),\s*(\d+)\)$)");
const QString ColorDetector::hslPattern = QStringLiteral(
    R"(^hsl\((\d+(?:\.\d+)?),\s*(\d+(?:\.\d+)?)%,\s*(\d+(?:\.\d+)?)%\)$)");

namespace {

QRegularExpression compile(const QString &pattern)
{
    // (*ANY) lets "$" match before any final line terminator (\r\n, U+2028...), not only "\n".
    // Unicode properties make \d and \s cover more than ASCII, as the patterns intend.
    QRegularExpression regex(QStringLiteral("(*ANY)") + pattern,
                             QRegularExpression::CaseInsensitiveOption
                                 | QRegularExpression::UseUnicodePropertiesOption);
    if (!regex.isValid()) {
        diagnostics::fatalError(QStringLiteral("ColorDetector (colordetector.cpp): cannot compile the regular expression %1: %2")
                                    .arg(pattern, regex.errorString()));
    }
    regex.optimize();
    return regex;
}

QRegularExpressionMatch matchWhole(const QRegularExpression &regex, const QString &text, bool checked)
{
    return regex.match(text, 0, QRegularExpression::NormalMatch,
                       checked ? QRegularExpression::DontCheckSubjectStringMatchOption
                               : QRegularExpression::NoMatchOption);
}

// The pattern's \d also admits digits of other scripts; those do not read as numbers.
bool toAscii(QStringView group, char *buffer, qsizetype capacity, qsizetype &length)
{
    if (group.size() > capacity)
        return false;
    for (qsizetype i = 0; i < group.size(); ++i) {
        const char16_t c = group[i].unicode();
        if (c >= 0x80)
            return false;
        buffer[i] = char(c);
    }
    length = group.size();
    return true;
}

std::optional<int64_t> readInteger(QStringView group)
{
    // Leading zeros do not change the value, however many there are: "000…0255" is 255.
    qsizetype firstSignificant = 0;
    while (firstSignificant + 1 < group.size() && group[firstSignificant] == u'0')
        ++firstSignificant;
    group = group.mid(firstSignificant);
    char buffer[32];
    qsizetype length = 0;
    if (!toAscii(group, buffer, sizeof buffer, length))
        return std::nullopt; // longer than any 64-bit integer, or not ASCII
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(buffer, buffer + length, value);
    if (ec != std::errc() || end != buffer + length)
        return std::nullopt;
    return value;
}

std::optional<double> readDecimal(QStringView group)
{
    // The group is digits with an optional fraction; its length is not bounded by the pattern.
    QVarLengthArray<char, 64> buffer(group.size());
    qsizetype length = 0;
    if (!toAscii(group, buffer.data(), buffer.size(), length))
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(buffer.data(), buffer.data() + length, value);
    if (end != buffer.data() + length)
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Too small to represent reads as zero; too large is out of every range anyway.
        for (qsizetype i = 0; i < length && buffer[i] != '.'; ++i) {
            if (buffer[i] != '0')
                return std::nullopt;
        }
        return 0.0;
    }
    if (ec != std::errc())
        return std::nullopt;
    return value;
}

} // namespace

ColorDetector::ColorDetector()
    : m_hexRegex(compile(hexPattern)), m_rgbRegex(compile(rgbPattern)), m_hslRegex(compile(hslPattern))
{
}

std::optional<SnipwiseDetectionResult> ColorDetector::detect(const QString &text) const
{
    if (std::optional<ColorResult> result = detectColor(text))
        return SnipwiseDetectionResult(*result);
    return std::nullopt;
}

std::optional<ColorDetector::ColorResult> ColorDetector::detectColor(const QString &text) const
{
    // Every pattern is anchored at the start on "#", "0x", "rgb(" or "hsl(" (any case), so
    // other texts cannot match; this spares long texts the regex engine's UTF-16 check.
    if (text.isEmpty())
        return std::nullopt;
    switch (text.front().unicode()) {
    case u'#': case u'0': case u'r': case u'R': case u'h': case u'H':
        break;
    default:
        return std::nullopt;
    }
    // A lone surrogate never matches; checking once here lets the three matches skip it.
    if (!QStringView(text).isValidUtf16())
        return std::nullopt;

    const std::optional<RGBColor> hex = parseHex(text, Subject::ValidUtf16);
    const std::optional<RGBColor> rgb = parseRGB(text, Subject::ValidUtf16);
    const std::optional<RGBColor> hsl = parseHSL(text, Subject::ValidUtf16);
    for (const std::optional<RGBColor> &color : {hex, rgb, hsl}) {
        if (color)
            return ColorResult{*color};
    }
    return std::nullopt;
}

std::optional<RGBColor> ColorDetector::parseHexColor(const QString &text) const
{
    return parseHex(text, Subject::Unchecked);
}

std::optional<RGBColor> ColorDetector::parseRGBColor(const QString &text) const
{
    return parseRGB(text, Subject::Unchecked);
}

std::optional<RGBColor> ColorDetector::parseHSLColor(const QString &text) const
{
    return parseHSL(text, Subject::Unchecked);
}

std::optional<RGBColor> ColorDetector::parseHex(const QString &text, Subject subject) const
{
    const QRegularExpressionMatch match = matchWhole(m_hexRegex, text, subject == Subject::ValidUtf16);
    if (!match.hasMatch())
        return std::nullopt;
    return RGBColor::fromHex(match.capturedView(0));
}

std::optional<RGBColor> ColorDetector::parseRGB(const QString &text, Subject subject) const
{
    const QRegularExpressionMatch match = matchWhole(m_rgbRegex, text, subject == Subject::ValidUtf16);
    if (!match.hasMatch())
        return std::nullopt;
    double channels[3];
    for (int i = 0; i < 3; ++i) {
        const std::optional<int64_t> value = readInteger(match.capturedView(i + 1));
        if (!value || *value < 0 || *value > 255)
            return std::nullopt;
        channels[i] = double(*value) / 255;
    }
    return RGBColor(channels[0], channels[1], channels[2]);
}

std::optional<RGBColor> ColorDetector::parseHSL(const QString &text, Subject subject) const
{
    const QRegularExpressionMatch match = matchWhole(m_hslRegex, text, subject == Subject::ValidUtf16);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<double> hue = readDecimal(match.capturedView(1));
    const std::optional<double> saturation = readDecimal(match.capturedView(2));
    const std::optional<double> lightness = readDecimal(match.capturedView(3));
    if (!hue || !saturation || !lightness)
        return std::nullopt;
    if (*hue < 0 || *hue > 360 || *saturation < 0 || *saturation > 100 || *lightness < 0
        || *lightness > 100)
        return std::nullopt;
    return RGBColor::fromHSL(*hue / 360, *saturation / 100, *lightness / 100);
}
