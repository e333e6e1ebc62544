#pragma once

#include "preview/snipwise/rgbcolor.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>
#include <variant>

// What the recognisers found in an entry's text. Each detector names its own result
// (DateDetector::DateResult, ColorDetector::ColorResult, JsonDetector::JsonResult).

struct DateResult
{
    // The recognised moment in whole seconds since 1970-01-01T00:00:00Z. Every recognition
    // rule yields whole seconds, and the moment always lies in the years 1 to 9999.
    qint64 date = 0;

    QDateTime dateTime() const { return QDateTime::fromSecsSinceEpoch(date, QTimeZone::utc()); }
    friend bool operator==(const DateResult &, const DateResult &) = default;
};

struct ColorResult
{
    RGBColor color;
    friend bool operator==(const ColorResult &, const ColorResult &) = default;
};

struct JsonResult
{
    // The recognised text itself, unchanged (shared, not copied).
    QString json;
    friend bool operator==(const JsonResult &, const JsonResult &) = default;
};

using SnipwiseDetectionResult = std::variant<DateResult, ColorResult, JsonResult>;

// A recogniser of one kind of content.
class SnipwiseDetectable
{
public:
    virtual ~SnipwiseDetectable() = default;
    // Looks at the whole text; none when the text is not of this detector's kind.
    virtual std::optional<SnipwiseDetectionResult> detect(const QString &text) const = 0;
};
