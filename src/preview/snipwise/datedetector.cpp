/*
 * Recognises a text that names a moment and turns it into whole seconds since the Unix epoch.
 * parseDate tries three readers in order: a bare signed integer, a fixed-layout internet date-time
 * with its own offset, then ICU formatters for five patterns. The formatters live in Impl, built
 * on first use from the LocaleSettings that m_localeSource returns and rebuilt when the locale
 * name or zone id changes, so the const parse methods mutate Impl. Every reader drops results
 * outside earliestSeconds to latestSeconds.
 */
#include "preview/snipwise/datedetector.h"

#include "preview/snipwise/icutimezone.h"
#include "vocabulary/graphemes.h"

#include <QTimeZone>

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

constexpr qint64 secondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
qint64 daysFromCivil(qint64 year, int month, int day)
{
    // Years are counted from March, so the leap day ends a year: 2024-02-29 is treated as day 365
    // of year 2023.
    year -= month <= 2;
    // Rounds toward negative infinity, so negative years fall in the right 400-year era.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01 the era sum comes to 719468, which this subtraction turns into day 0.
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate
{
    qint64 year;
    int month;
    int day;
};

CivilDate civilFromDays(qint64 days)
{
    days += 719468;
    // The inverse of daysFromCivil: it shifts to the same March-based count and again floors
    // negative days into the right era.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    // Months 1 and 2 (January and February) belong to the next civil year, undoing the March-based
    // count.
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

bool isLeapYear(qint64 year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(qint64 year, int month)
{
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12, or the table is indexed out of range.
    return month == 2 && isLeapYear(year) ? 29 : days[size_t(month - 1)];
}

bool withinYearBounds(qint64 seconds)
{
    return seconds >= DateDetector::earliestSeconds && seconds <= DateDetector::latestSeconds;
}

// The value of count ASCII digits at index, or -1.
int asciiNumber(QStringView text, qsizetype index, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        // The caller must make sure that index + count lies inside the text; parseInternetDateTime
        // checks the length before reading any field.
        const char16_t c = text[index + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

icu::UnicodeString aliasOf(const QString &text)
{
    // Read-only alias: no copy of the text.
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

// Strict, proleptic Gregorian (no switch to Julian dates before 1582).
std::unique_ptr<icu::SimpleDateFormat> makeFormatter(const char16_t *pattern, const icu::Locale &locale,
                                                     const icu::TimeZone &zone)
{
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern), locale, status);
    if (U_FAILURE(status))
        return nullptr;
    // The calendar is cloned and changed before it is adopted; U_DATE_MIN moves the Julian switch
    // to the earliest date, so every date is Gregorian.
    std::unique_ptr<icu::Calendar> calendar(formatter->getCalendar()->clone());
    if (auto *gregorian = dynamic_cast<icu::GregorianCalendar *>(calendar.get()))
        gregorian->setGregorianChange(U_DATE_MIN, status);
    if (U_FAILURE(status))
        return nullptr;
    formatter->adoptCalendar(calendar.release());
    formatter->setTimeZone(zone);
    // After adoptCalendar: the calendar carries its own lenient flag. Lenient parsing would
    // turn 2024-02-30 into March 1st.
    formatter->setLenient(false);
    return formatter;
}

// The whole text must be consumed without error.
std::optional<UDate> parseWhole(const icu::SimpleDateFormat &formatter, const icu::UnicodeString &text)
{
    icu::ParsePosition position(0);
    const UDate date = formatter.parse(text, position);
    // ICU may stop before the end: "2024-01-02 extra" parses up to index 10 with no error, and is
    // rejected here because the index is not the length.
    if (position.getErrorIndex() != -1 || position.getIndex() != text.length())
        return std::nullopt;
    return date;
}

std::optional<qint64> wholeSeconds(UDate milliseconds)
{
    // floor rounds negative moments down: -1500 ms becomes -2 seconds. The negated test also
    // rejects NaN.
    const double seconds = std::floor(milliseconds / 1000);
    if (!(seconds >= double(DateDetector::earliestSeconds) && seconds <= double(DateDetector::latestSeconds)))
        return std::nullopt;
    return qint64(seconds);
}

} // namespace

struct DateDetector::Impl
{
    // Formatters for the locale and zone they were built for; rebuilt when either changes.
    bool built = false;
    QString localeName;
    QByteArray timeZoneId;
    bool monthFirst = false;
    // Texts with an offset of their own: read in the user's zone.
    std::unique_ptr<icu::SimpleDateFormat> weekdayWithOffset;  // "EEEE, dd-MMM-yy HH:mm:ss xxxx"
    std::unique_ptr<icu::SimpleDateFormat> dateTimeWithOffset; // "yyyy-MM-dd'T'HH:mm:ssZ"
    // Dates without a time: read as a UTC calendar day, then placed at the start of that
    // day in the user's zone by localCalendar. A strict formatter in the user's zone would
    // reject a day whose midnight a clock change skips; here it starts at the first valid
    // moment, and a midnight that occurs twice is the first one.
    std::unique_ptr<icu::SimpleDateFormat> isoDate;    // "yyyy-MM-dd"
    std::unique_ptr<icu::SimpleDateFormat> monthDay;   // "MM/dd/yyyy"
    std::unique_ptr<icu::SimpleDateFormat> dayMonth;   // "dd/MM/yyyy"
    std::unique_ptr<icu::GregorianCalendar> localCalendar;

    void build(const LocaleSettings &settings);
    std::optional<qint64> localMidnight(UDate utcDay) const;
};

void DateDetector::Impl::build(const LocaleSettings &settings)
{
    // A build marks itself built even if some formatters fail; parsePatterns skips any that are
    // null.
    built = true;
    localeName = settings.localeName;
    timeZoneId = settings.timeZoneId;
    // Strips keywords, "de_DE@euro" giving "de_DE", so the keywords added below are the only ones.
    const QString baseName = settings.localeName.section(u'@', 0, 0);
    // Month-first slash dates are preferred only for names ending in "_US", such as en_US.
    monthFirst = baseName.endsWith(u"_US");

    // Gregorian years in every locale (a Buddhist or Persian calendar would misread
    // 2024-01-02); names and conventions stay the user's.
    const icu::Locale locale((baseName.toStdString() + "@calendar=gregorian;numbers=latn").c_str());
    const std::unique_ptr<icu::TimeZone> zone = IcuTimeZone::make(settings.timeZoneId);
    const std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::getGMT()->clone());

    weekdayWithOffset = makeFormatter(u"EEEE, dd-MMM-yy HH:mm:ss xxxx", locale, *zone);
    dateTimeWithOffset = makeFormatter(u"yyyy-MM-dd'T'HH:mm:ssZ", locale, *zone);
    // Date-only patterns read in UTC, where every midnight exists, and localMidnight moves them to
    // the user's zone afterwards.
    isoDate = makeFormatter(u"yyyy-MM-dd", locale, *utc);
    monthDay = makeFormatter(u"MM/dd/yyyy", locale, *utc);
    dayMonth = makeFormatter(u"dd/MM/yyyy", locale, *utc);

    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the cloned zone; the local zone pointer is freed when build returns.
    localCalendar = std::make_unique<icu::GregorianCalendar>(zone->clone(), locale, status);
    localCalendar->setGregorianChange(U_DATE_MIN, status);
    // In a zone whose clocks jump from 00:00 to 01:00 that day, the day starts at 01:00.
    localCalendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    localCalendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    // status carries through three calls, so a failure in any of them drops localCalendar, and
    // localMidnight then returns nothing.
    if (U_FAILURE(status))
        localCalendar.reset();
}

std::optional<qint64> DateDetector::Impl::localMidnight(UDate utcDay) const
{
    const std::optional<qint64> seconds = wholeSeconds(utcDay);
    if (!seconds || !localCalendar)
        return std::nullopt;
    // Floors toward negative infinity: -1 and -86400 seconds are day -1, -86401 is day -2.
    const qint64 days = *seconds >= 0 ? *seconds / secondsPerDay : -((-*seconds + secondsPerDay - 1) / secondsPerDay);
    const CivilDate date = civilFromDays(days);
    UErrorCode status = U_ZERO_ERROR;
    // clear() drops fields from the previous call; ICU months are zero-based, hence month - 1.
    localCalendar->clear();
    localCalendar->set(int32_t(date.year), date.month - 1, date.day, 0, 0, 0);
    const UDate local = localCalendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    // The bounds are checked again, because the zone's offset can move a day at the very edge of
    // the range past a bound.
    return wholeSeconds(local);
}

DateDetector::DateDetector(LocaleSource localeSource)
    : m_localeSource(std::move(localeSource)), m_impl(std::make_unique<Impl>())
{
}

DateDetector::~DateDetector() = default;

std::optional<SnipwiseDetectionResult> DateDetector::detect(const QString &text) const
{
    if (std::optional<qint64> seconds = parseDate(text))
        return SnipwiseDetectionResult(DateResult{*seconds});
    return std::nullopt;
}

std::optional<qint64> DateDetector::parseDate(const QString &text) const
{
    // Checked first, so that no reader works on a text longer than the limit.
    if (!withinLengthLimit(text))
        return std::nullopt;
    // A number in range is always read as an epoch and never reaches the patterns; one out of
    // range falls through to them.
    if (std::optional<qint64> seconds = parseEpoch(text); seconds && withinYearBounds(*seconds))
        return seconds;
    if (std::optional<qint64> seconds = parseInternetDateTime(text); seconds && withinYearBounds(*seconds))
        return seconds;
    return parsePatterns(text);
}

bool DateDetector::withinLengthLimit(QStringView text) const
{
    // Every user-perceived character takes at least one code unit, so maxCharacters or fewer code
    // units cannot hold more characters than that.
    if (text.size() <= maxCharacters)
        return true; // a user-perceived character has at least one code unit
    // Counting stops at maxCharacters + 1, so a very long text is not counted to its end.
    return Graphemes::countUpTo(text, maxCharacters + 1) <= maxCharacters;
}

std::optional<qint64> DateDetector::parseEpoch(QStringView text)
{
    // An optional sign and ASCII digits, nothing else: no spaces, separators or other digits.
    qsizetype start = 0;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-'))
        start = 1;
    // A sign alone is rejected; 128 characters, far beyond 64 bits, bound the buffer.
    if (text.size() == start || text.size() > 128)
        return std::nullopt;
    char buffer[128];
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (i >= start && (c < u'0' || c > u'9'))
            return std::nullopt;
        buffer[i] = char(c);
    }
    // from_chars takes a "-" but not a "+".
    const char *first = buffer + (text.front() == u'+' ? 1 : 0);
    const char *last = buffer + text.size();
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last)
        return std::nullopt; // does not fit 64 bits

    // The size of the number tells its unit.
    if (value <= 9'999'999'999LL)
        return value;
    if (value <= 9'999'999'999'999LL)
        return value / 1'000;
    if (value <= 9'999'999'999'999'999LL)
        return value / 1'000'000;
    // Anything above 16 digits is nanoseconds: 1700000000000000000 gives 1700000000.
    return value / 1'000'000'000;
}

std::optional<qint64> DateDetector::parseInternetDateTime(QStringView text)
{
    // YYYY-MM-DDTHH:MM:SS followed by Z, +HH:MM or +HHMM (or "-"): full date, full time, zone.
    if (text.size() != 20 && text.size() != 24 && text.size() != 25)
        return std::nullopt;
    const auto at = [&](qsizetype i, char16_t c) { return text[i] == c; };
    if (!at(4, u'-') || !at(7, u'-') || !at(10, u'T') || !at(13, u':') || !at(16, u':'))
        return std::nullopt;
    const int year = asciiNumber(text, 0, 4);
    const int month = asciiNumber(text, 5, 2);
    const int day = asciiNumber(text, 8, 2);
    const int hour = asciiNumber(text, 11, 2);
    const int minute = asciiNumber(text, 14, 2);
    const int second = asciiNumber(text, 17, 2);
    // A non-digit field reads as -1 and fails its range test. The month is checked before
    // daysInMonth indexes its table; 2023-02-29 fails on the day.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour < 0
        || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;

    int offsetSeconds = 0;
    if (text.size() == 20) {
        if (!at(19, u'Z'))
            return std::nullopt;
    } else {
        // Anything but "+" or "-" at index 19 gives sign 0, for instance a "Z" in a 24-character
        // text.
        const int sign = at(19, u'+') ? 1 : at(19, u'-') ? -1 : 0;
        const bool colon = text.size() == 25;
        if (sign == 0 || (colon && !at(22, u':')))
            return std::nullopt;
        const int offsetHours = asciiNumber(text, 20, 2);
        const int offsetMinutes = asciiNumber(text, colon ? 23 : 22, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    }
    // 2024-01-02T03:04:05+01:00 gives day 19724, so 1704153600 + 11045 - 3600 = 1704161045.
    return daysFromCivil(year, month, day) * secondsPerDay + hour * 3600 + minute * 60 + second
        - offsetSeconds;
}

std::optional<qint64> DateDetector::parsePatterns(const QString &text) const
{
    // ICU skips white space before a field; texts framed by white space are not taken.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace() || text.size() > INT32_MAX)
        return std::nullopt;

    // The source is asked on every parse, so a changed locale or zone applies from the next call.
    const LocaleSettings settings = m_localeSource();
    Impl &impl = *m_impl;
    if (!impl.built || impl.localeName != settings.localeName || impl.timeZoneId != settings.timeZoneId)
        impl.build(settings);

    const icu::UnicodeString subject = aliasOf(text);
    // Patterns with an offset are tried before date-only ones; the first that consumes the whole
    // text decides, even if its moment is out of range.
    for (const icu::SimpleDateFormat *formatter : {impl.weekdayWithOffset.get(), impl.dateTimeWithOffset.get()}) {
        if (!formatter)
            continue;
        if (std::optional<UDate> date = parseWhole(*formatter, subject))
            return wholeSeconds(*date);
    }
    // ISO first, then the locale's slash order, then the other: "03/04/2024" is March 4 for en_US
    // and April 3 for de_DE.
    const icu::SimpleDateFormat *dayPatterns[] = {
        impl.isoDate.get(),
        impl.monthFirst ? impl.monthDay.get() : impl.dayMonth.get(),
        impl.monthFirst ? impl.dayMonth.get() : impl.monthDay.get(),
    };
    for (const icu::SimpleDateFormat *formatter : dayPatterns) {
        if (!formatter)
            continue;
        if (std::optional<UDate> day = parseWhole(*formatter, subject))
            return impl.localMidnight(*day);
    }
    return std::nullopt;
}

DateDetector::LocaleSource DateDetector::systemLocaleSource()
{
    return [] {
        QString name;
        // LC_ALL overrides LC_TIME, which overrides LANG; the first non-empty one is used.
        for (const char *variable : {"LC_ALL", "LC_TIME", "LANG"}) {
            name = qEnvironmentVariable(variable);
            if (!name.isEmpty())
                break;
        }
        return LocaleSettings{localeNameFromPosix(name), QTimeZone::systemTimeZoneId()};
    };
}

QString DateDetector::localeNameFromPosix(const QString &posixName)
{
    qsizetype end = posixName.size();
    for (qsizetype i = 0; i < posixName.size(); ++i) {
        // Cuts at the first "." or "@": "de_DE.UTF-8@euro" becomes "de_DE".
        if (posixName[i] == u'.' || posixName[i] == u'@') {
            end = i;
            break;
        }
    }
    const QString name = posixName.left(end);
    // An empty name, "C" or "POSIX" is read as en_US_POSIX.
    if (name.isEmpty() || name == u"C" || name == u"POSIX")
        return QStringLiteral("en_US_POSIX");
    return name;
}
