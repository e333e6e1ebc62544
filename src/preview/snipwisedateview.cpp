/*
 * Shows one recognised moment in three notations, each row copyable, and builds the RFC 2822
 * formatter from the zone the locale source reports.
 */
#include "preview/snipwisedateview.h"

SnipwiseDateView::SnipwiseDateView(const DateResult &date, const RFC2822Formatter &rfc2822Formatter,
                                   ClipboardManaging &clipboard, QWidget *parent)
    : SnipwisePanel(clipboard, parent)
{
    addValueRow("unix_string", unixText(date));
    addValueRow("iso8601_string", iso8601Text(date));
    addValueRow("rfc_2822", rfc2822Formatter.string(date.date));
}

QString SnipwiseDateView::unixText(const DateResult &date)
{
    return QString::number(date.date);
}

QString SnipwiseDateView::iso8601Text(const DateResult &date)
{
    // A UTC-zone date time writes "+00:00"; one in Qt::UTC writes "Z".
    return date.dateTime().toUTC().toString(Qt::ISODate);
}

RFC2822Formatter SnipwiseDateView::makeRFC2822Formatter(const DateDetector::LocaleSource &localeSource)
{
    // The source is called at once, and the formatter is built from the time zone id it returns at
    // this moment.
    return RFC2822Formatter(localeSource().timeZoneId);
}
