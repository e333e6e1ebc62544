#pragma once

#include "preview/snipwise/snipwisedetectable.h"

#include <QString>
#include <QStringView>

// Recognises a text that is, as a whole, a JSON object or array, and rewrites it
// beautified or minified on demand without changing any token.
class JsonDetector final : public SnipwiseDetectable
{
public:
    using JsonResult = ::JsonResult;

    enum class WritingOptions { None = 0, PrettyPrinted = 1 };

    std::optional<SnipwiseDetectionResult> detect(const QString &text) const override;
    std::optional<JsonResult> detectJson(const QString &text) const;

    // First character "{" and last "}", or "[" and "]", as user-perceived characters.
    static bool hasJsonShape(QStringView text);

    static std::optional<QString> prettyPrinted(const QString &json);
    static std::optional<QString> compacted(const QString &json);
    // Failing at parse or write, writes one line: the prefix and the error (never the text).
    static std::optional<QString> reformat(const QString &json, WritingOptions options,
                                           const QString &messagePrefix);

    // The longest reformatted text, in UTF-16 code units; deep nesting indents quadratically.
    static qsizetype maxOutputSize(qsizetype inputSize);
};
