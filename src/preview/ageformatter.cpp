/*
 * Formats an age as relative text with ICU. The constructor builds a long-style
 * RelativeDateTimeFormatter for the locale and a Gregorian calendar in the user's time zone.
 * string then walks calendar fields from year down to second until one differs and formats that
 * count. If either ICU object failed to build, every call returns an empty string.
 */
#include "preview/ageformatter.h"

#include "preview/snipwise/icutimezone.h"

#include <unicode/gregocal.h>
#include <unicode/reldatefmt.h>
#include <unicode/timezone.h>

#include <array>
#include <utility>

namespace {

QString fromUnicode(const icu::UnicodeString &text)
{
    // UnicodeString holds UTF-16, as QString does, so its buffer is copied code unit for code
    // unit.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

AgeFormatter::AgeFormatter(const DateDetector::LocaleSettings &settings) : m_settings(settings)
{
    const icu::Locale locale(settings.localeName.toStdString().c_str());
    UErrorCode status = U_ZERO_ERROR;
    m_formatter = std::make_unique<icu::RelativeDateTimeFormatter>(locale, nullptr, UDAT_STYLE_LONG,
                                                                   UDISPCTX_CAPITALIZATION_NONE, status);
    // A failed formatter is dropped, so string returns empty instead of using it.
    if (U_FAILURE(status))
        m_formatter.reset();

    status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(IcuTimeZone::make(settings.timeZoneId).release(), locale,
                                                             status);
    // Gregorian rules for every date, so dates before the 1582 switch are not counted in the
    // Julian calendar.
    calendar->setGregorianChange(U_DATE_MIN, status);
    // An error from building the calendar or from setGregorianChange leaves m_calendar empty.
    if (U_SUCCESS(status))
        m_calendar = std::move(calendar);
}

AgeFormatter::~AgeFormatter() = default;

QString AgeFormatter::string(const QDateTime &date, const QDateTime &now) const
{
    if (!m_formatter || !m_calendar || !date.isValid() || !now.isValid())
        return {};
    static constexpr std::array<std::pair<UCalendarDateFields, URelativeDateTimeUnit>, 7> units{{
        {UCAL_YEAR, UDAT_REL_UNIT_YEAR},
        {UCAL_MONTH, UDAT_REL_UNIT_MONTH},
        {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK},
        {UCAL_DATE, UDAT_REL_UNIT_DAY},
        {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR},
        {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
        {UCAL_SECOND, UDAT_REL_UNIT_SECOND},
    }};
    UErrorCode status = U_ZERO_ERROR;
    // The calendar starts at now and fieldDifference counts towards when, so a past date gives a
    // negative amount: now 10:00, date 07:00 the same day gives 0 for year down to day, then -3
    // hours, formatted as "3 hours ago".
    m_calendar->setTime(UDate(now.toMSecsSinceEpoch()), status);
    const UDate when = UDate(date.toMSecsSinceEpoch());
    // Each difference moves the calendar on by that much, so the next unit counts the rest.
    int32_t amount = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const auto &[field, relativeUnit] : units) {
        amount = m_calendar->fieldDifference(when, field, status);
        if (U_FAILURE(status))
            return {};
        // The first non-zero field wins; when all are zero the amount stays 0 in seconds, as for
        // equal moments.
        if (amount != 0) {
            unit = relativeUnit;
            break;
        }
    }
    icu::UnicodeString text;
    m_formatter->formatNumeric(double(amount), unit, text, status);
    if (U_FAILURE(status))
        return {};
    return fromUnicode(text);
}
