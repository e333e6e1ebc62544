/*
 * Builds an owned ICU time zone from an IANA id, and falls back to the system default when ICU
 * does not recognise the id.
 */
#include "preview/snipwise/icutimezone.h"

#include <unicode/timezone.h>

namespace IcuTimeZone {

std::unique_ptr<icu::TimeZone> make(const QByteArray &zoneId)
{
    std::unique_ptr<icu::TimeZone> zone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId.toStdString())));
    if (!zone || *zone == icu::TimeZone::getUnknown())
        zone.reset(icu::TimeZone::createDefault());
    return zone;
}

} // namespace IcuTimeZone
