#pragma once

#include "preview/snipwise/snipwisedetectable.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>

// Recognises a text that is, as a whole, a moment: an epoch number, an internet date-time
// or one of a few common patterns read in the user's locale and time zone.
// Not thread-safe: it keeps ICU formatters between calls.
class DateDetector final : public SnipwiseDetectable
{
public:
    using DateResult = ::DateResult;

    struct LocaleSettings
    {
        QString localeName;     // ICU/POSIX style without codeset or keywords, e.g. "en_GB"
        QByteArray timeZoneId;  // IANA id, e.g. "Europe/Berlin"
    };
    // Asked at each recognition that reaches the patterns, so changes are followed.
    using LocaleSource = std::function<LocaleSettings()>;

    static constexpr int maxCharacters = 100;
    // Moments outside the years 1 to 9999 (UTC) are not dates: they cannot be written as ISO 8601.
    static constexpr qint64 earliestSeconds = -62135596800; // 0001-01-01T00:00:00Z
    static constexpr qint64 latestSeconds = 253402300799;   // 9999-12-31T23:59:59Z

    explicit DateDetector(LocaleSource localeSource = systemLocaleSource());
    ~DateDetector() override;
    DateDetector(const DateDetector &) = delete;
    DateDetector &operator=(const DateDetector &) = delete;

    std::optional<SnipwiseDetectionResult> detect(const QString &text) const override;
    // Whole seconds since 1970-01-01T00:00:00Z.
    std::optional<qint64> parseDate(const QString &text) const;

    // The rules on their own, without the length limit and the year bound.
    static std::optional<qint64> parseEpoch(QStringView text);
    static std::optional<qint64> parseInternetDateTime(QStringView text);

    // At most maxCharacters user-perceived characters (grapheme clusters).
    bool withinLengthLimit(QStringView text) const;

    // LC_ALL, then LC_TIME, then LANG (the variables that decide how dates are written),
    // and the system time zone.
    static LocaleSource systemLocaleSource();
    // "de_DE.UTF-8@euro" gives "de_DE"; "C", "POSIX" and "" give "en_US_POSIX".
    static QString localeNameFromPosix(const QString &posixName);

private:
    struct Impl;
    std::optional<qint64> parsePatterns(const QString &text) const;

    LocaleSource m_localeSource;
    std::unique_ptr<Impl> m_impl;
};
