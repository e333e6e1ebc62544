#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

// Writes a moment as an RFC 2822 date in a time zone: "Tue, 14 Nov 2023 22:13:20 +0000".
// English names, Gregorian years and ASCII digits whatever the user's locale,
// since the text is meant for mail headers and programs. The offset is the
// zone's at that moment, rounded to whole minutes (local mean time before a
// zone's first standard offset has seconds, which the format cannot hold); the
// wall time is shifted by the same minutes, so the text names the exact moment.
class RFC2822Formatter
{
public:
    // An unknown zone id means the system's zone.
    explicit RFC2822Formatter(const QByteArray &timeZoneId);
    ~RFC2822Formatter();
    RFC2822Formatter(RFC2822Formatter &&) noexcept;
    RFC2822Formatter &operator=(RFC2822Formatter &&) noexcept;

    // Seconds since 1970-01-01T00:00:00Z.
    QString string(qint64 seconds) const;
    int offsetMinutes(qint64 seconds) const;

private:
    std::unique_ptr<icu::TimeZone> m_zone;
};
