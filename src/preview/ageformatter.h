#pragma once

#include "preview/snipwise/datedetector.h"

#include <QDateTime>
#include <QString>
#include <memory>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
class RelativeDateTimeFormatter;
U_NAMESPACE_END

// How long ago something happened, in words of the user's locale ("3 hours
// ago"): the largest calendar unit, from years down to seconds, in which the
// moments differ, counted in the user's time zone.
class AgeFormatter
{
public:
    explicit AgeFormatter(const DateDetector::LocaleSettings &settings);
    ~AgeFormatter();
    AgeFormatter(const AgeFormatter &) = delete;
    AgeFormatter &operator=(const AgeFormatter &) = delete;

    const DateDetector::LocaleSettings &settings() const { return m_settings; }
    QString string(const QDateTime &date, const QDateTime &now) const;

private:
    DateDetector::LocaleSettings m_settings;
    std::unique_ptr<icu::RelativeDateTimeFormatter> m_formatter;
    std::unique_ptr<icu::Calendar> m_calendar;
};
