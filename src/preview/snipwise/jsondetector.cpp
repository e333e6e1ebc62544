/*
 * Decides whether a whole text is a JSON object or array, and reformats it. Detection runs in
 * three steps: a constant-time bracket check, then a UTF-16 validity check, then a full
 * JsonScanner pass. Failures are logged with the scanner's error only. Reformatting maps
 * WritingOptions onto a JsonFormatter style and caps the output with maxOutputSize.
 */
#include "preview/snipwise/jsondetector.h"

#include "preview/snipwise/jsonformatter.h"
#include "preview/snipwise/jsonscanner.h"
#include "vocabulary/diagnostics.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace {

char32_t codePointAt(QStringView text, qsizetype index)
{
    const char16_t c = text[index].unicode();
    // A high surrogate followed by a low one forms one code point. An unpaired surrogate is
    // returned as it stands.
    if (QChar::isHighSurrogate(c) && index + 1 < text.size() && QChar::isLowSurrogate(text[index + 1].unicode()))
        return QChar::surrogateToUcs4(c, text[index + 1].unicode());
    return c;
}

char32_t codePointBefore(QStringView text, qsizetype end)
{
    const char16_t c = text[end - 1].unicode();
    if (QChar::isLowSurrogate(c) && end >= 2 && QChar::isHighSurrogate(text[end - 2].unicode()))
        return QChar::surrogateToUcs4(text[end - 2].unicode(), c);
    return c;
}

int clusterBreak(char32_t c)
{
    return u_getIntPropertyValue(UChar32(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
}

} // namespace

bool JsonDetector::hasJsonShape(QStringView text)
{
    // Fewer than two code units cannot hold both brackets. codePointAt(text, 1) below relies on
    // this check.
    if (text.size() < 2)
        return false;
    const char16_t first = text.front().unicode();
    const char16_t last = text.back().unicode();
    if (!((first == u'{' && last == u'}') || (first == u'[' && last == u']')))
        return false;
    // A bracket is a user-perceived character of its own unless the code point after the
    // opening one extends it, or the one before the closing one is a prefix. Looking at one
    // code point on each side keeps this constant-time, unlike a break iterator over the text.
    const int afterOpening = clusterBreak(codePointAt(text, 1));
    // Example: a combining accent right after "{" forms one cluster with the brace, so the text is
    // not JSON-shaped.
    if (afterOpening == U_GCB_EXTEND || afterOpening == U_GCB_ZWJ || afterOpening == U_GCB_SPACING_MARK)
        return false;
    return clusterBreak(codePointBefore(text, text.size() - 1)) != U_GCB_PREPEND;
}

std::optional<SnipwiseDetectionResult> JsonDetector::detect(const QString &text) const
{
    if (std::optional<JsonResult> result = detectJson(text))
        return SnipwiseDetectionResult(std::move(*result));
    return std::nullopt;
}

std::optional<JsonDetector::JsonResult> JsonDetector::detectJson(const QString &text) const
{
    if (!hasJsonShape(text))
        return std::nullopt;
    // A lone surrogate has no UTF-8 form; a lossy conversion would validate other text.
    if (!QStringView(text).isValidUtf16())
        return std::nullopt;
    QString error;
    if (!JsonScanner::isValid(text, &error)) {
        // Only the description is logged, and it never contains any of the input text.
        diagnostics::line(QStringLiteral("could not JSON deserialize: ") + error);
        return std::nullopt;
    }
    return JsonResult{text};
}

std::optional<QString> JsonDetector::prettyPrinted(const QString &json)
{
    return reformat(json, WritingOptions::PrettyPrinted, QStringLiteral("Error pretty printing JSON: "));
}

std::optional<QString> JsonDetector::compacted(const QString &json)
{
    return reformat(json, WritingOptions::None, QStringLiteral("Error compacting JSON to one line: "));
}

std::optional<QString> JsonDetector::reformat(const QString &json, WritingOptions options,
                                              const QString &messagePrefix)
{
    // Checked again here because reformat is public and can receive text that never went through
    // detectJson.
    if (!QStringView(json).isValidUtf16())
        return std::nullopt;
    const JsonFormatter::Style style = options == WritingOptions::PrettyPrinted
        ? JsonFormatter::Style::Pretty
        : JsonFormatter::Style::Compact;
    Result<QString> formatted = JsonFormatter::format(json, style, maxOutputSize(json.size()));
    if (!formatted) {
        diagnostics::line(messagePrefix + formatted.error());
        return std::nullopt;
    }
    return std::move(formatted.value());
}

qsizetype JsonDetector::maxOutputSize(qsizetype inputSize)
{
    constexpr qsizetype floor = 16 * 1024 * 1024;
    // Example: a 1,000-unit input gets the floor of 16,777,216 units, while a 3,000,000-unit input
    // gets 24,000,000.
    return std::max(floor, inputSize * 8);
}
