/*
 * Formats a moment as an RFC 2822 date in an ICU time zone that the object owns for its lifetime.
 * string asks offsetMinutes for the zone's offset at that moment, shifts the UTC instant by those
 * minutes, and writes the shifted wall time with the signed offset after it.
 */
#include "preview/rfc2822formatter.h"

#include "preview/snipwise/icutimezone.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <unicode/timezone.h>

#include <cmath>
#include <cstdlib>

RFC2822Formatter::RFC2822Formatter(const QByteArray &timeZoneId)
    : m_zone(IcuTimeZone::make(timeZoneId))
{
}

RFC2822Formatter::~RFC2822Formatter() = default;
RFC2822Formatter::RFC2822Formatter(RFC2822Formatter &&) noexcept = default;
RFC2822Formatter &RFC2822Formatter::operator=(RFC2822Formatter &&) noexcept = default;

int RFC2822Formatter::offsetMinutes(qint64 seconds) const
{
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes milliseconds, and false means the moment is UTC, not local; raw and dst come back
    // in milliseconds.
    m_zone->getOffset(double(seconds) * 1000.0, false, raw, dst, status);
    // A failed lookup gives an offset of 0, so the text is written as UTC with +0000.
    if (U_FAILURE(status))
        return 0;
    return int(std::lround((raw + dst) / 60000.0));
}

QString RFC2822Formatter::string(qint64 seconds) const
{
    const int minutes = offsetMinutes(seconds);
    // The C locale writes English names and ASCII digits; QDate is proleptic Gregorian.
    const QDateTime wall = QDateTime::fromSecsSinceEpoch(seconds + qint64(minutes) * 60, QTimeZone::utc());
    // An offset of -330 writes " -0530": 330 / 60 is 5 hours and 330 % 60 is 30 minutes, each
    // padded to two digits.
    const int magnitude = std::abs(minutes);
    return QLocale::c().toString(wall, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"))
        + (minutes < 0 ? QStringLiteral(" -") : QStringLiteral(" +"))
        + QStringLiteral("%1%2").arg(magnitude / 60, 2, 10, QLatin1Char('0')).arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}
