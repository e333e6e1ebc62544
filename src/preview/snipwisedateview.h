#pragma once

#include "preview/rfc2822formatter.h"
#include "preview/snipwise/datedetector.h"
#include "preview/snipwisepanel.h"

// The panel of a recognised date: the moment as Unix seconds, as ISO 8601 in UTC
// and as an RFC 2822 date in the user's time zone, each with a copy button.
class SnipwiseDateView : public SnipwisePanel
{
    Q_OBJECT
public:
    SnipwiseDateView(const DateResult &date, const RFC2822Formatter &rfc2822Formatter, ClipboardManaging &clipboard,
                     QWidget *parent = nullptr);

    // Whole seconds, a minus sign before the epoch, no grouping: "-1".
    static QString unixText(const DateResult &date);
    // Always UTC, with the letter Z: "1969-12-31T23:59:59Z".
    static QString iso8601Text(const DateResult &date);
    // In the zone the source names now.
    static RFC2822Formatter makeRFC2822Formatter(const DateDetector::LocaleSource &localeSource);
};
