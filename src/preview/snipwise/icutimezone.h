#pragma once

#include <QByteArray>
#include <memory>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace IcuTimeZone {

// The zone of an IANA id; the system's zone for an unknown or empty id.
std::unique_ptr<icu::TimeZone> make(const QByteArray &zoneId);

} // namespace IcuTimeZone
