#pragma once

#include "vocabulary/result.h"

#include <QString>
#include <QStringView>

// Rewrites JSON text token by token: key order, duplicate keys, string escapes and number
// spellings stay exactly as written. Only whitespace between tokens changes.
class JsonFormatter
{
public:
    enum class Style {
        Compact, // no whitespace between tokens
        Pretty,  // one member or element per line, two spaces per level, "key": value
    };

    // The formatted text, or the scanner's error description, or "output too large" when
    // the result would exceed maxOutputSize code units (checked before anything is written).
    static Result<QString> format(QStringView json, Style style, qsizetype maxOutputSize);

    static QString outputTooLargeError() { return QStringLiteral("output too large"); }
};
