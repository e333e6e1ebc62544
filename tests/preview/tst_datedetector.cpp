/*
 * Tests DateDetector, which reads a whole string as an epoch number, an internet date-time or a
 * locale-dependent date pattern, and yields seconds since the epoch. Locale and time zone come
 * from a LocaleSource callback. fixedSource pins both per row, while localeChangesAreFollowed
 * shows that changes take effect on the next parse. parseDate renders results through isoUtc, so
 * an empty expectation means no date. Further tests cover the length limit in user-perceived
 * characters, POSIX locale names, the precedence of LC_ALL, LC_TIME and LANG, and the detect
 * wrapper.
 */
#include "preview/snipwise/datedetector.h"

#include <QTest>

namespace {

DateDetector::LocaleSource fixedSource(const QString &locale, const QByteArray &zone)
{
    // Captures both values by copy, so the callback stays usable after the row's arguments are
    // gone.
    return [locale, zone] { return DateDetector::LocaleSettings{locale, zone}; };
}

QString isoUtc(qint64 seconds)
{
    // Formatting in UTC gives the trailing Z used by every expected string.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

} // namespace

class TestDateDetector : public QObject
{
    Q_OBJECT

private slots:
    void parseDate_data();
    void parseDate();
    void lengthCountsUserPerceivedCharacters_data();
    void lengthCountsUserPerceivedCharacters();
    void localeChangesAreFollowed();
    void localeNameFromPosix_data();
    void localeNameFromPosix();
    void systemLocalePrefersTimeVariables();
    void resultIsTheDetectorsKind();
};

void TestDateDetector::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("expected"); // UTC, ISO 8601; empty: not a date

    // Rows default to en_US in UTC unless a locale and zone are given.
    const auto row = [](const char *name, const QString &text, const QString &expected,
                        const QString &locale = QStringLiteral("en_US"), const QByteArray &zone = "UTC") {
        QTest::newRow(name) << text << locale << zone << expected;
    };

    // Epoch numbers: seconds, then milliseconds, microseconds, nanoseconds by size.
    row("0", "0", "1970-01-01T00:00:00Z");
    row("-1", "-1", "1969-12-31T23:59:59Z");
    row("+42", "+42", "1970-01-01T00:00:42Z");
    row("-0", "-0", "1970-01-01T00:00:00Z");
    row("leading zeros", "00042", "1970-01-01T00:00:42Z");
    // 0123 is read as 123 seconds, which is 00:02:03, even under a day-first locale.
    row("plain count 0123 is a date too", "0123", "1970-01-01T00:02:03Z", "en_GB");
    row("largest seconds", "9999999999", "2286-11-20T17:46:39Z");
    // Eleven digits switch to milliseconds: 10000000000 ms is 10000000 s, which is 115 days and
    // 64000 s, giving 26 April at 17:46:40.
    row("smallest milliseconds", "10000000000", "1970-04-26T17:46:40Z");
    row("milliseconds", "1700000000000", "2023-11-14T22:13:20Z");
    row("microseconds", "1700000000000000", "2023-11-14T22:13:20Z");
    row("nanoseconds", "1700000000000000000", "2023-11-14T22:13:20Z");
    // Read as nanoseconds, this gives 9223372036.854775807 s. The fraction is dropped rather than
    // rounded, so the result ends at :16, not :17.
    row("int64 max", "9223372036854775807", "2262-04-11T23:47:16Z");
    row("int64 max + 1 (20 digits)", "9223372036854775808", "");
    row("twenty digits", "12345678901234567890", "");
    // A negative number of ten digits is still read as seconds.
    row("negative seconds", "-9999999999", "1653-02-10T06:13:21Z");
    // Year 1 is the lower bound: this value is its first second, and one second less is rejected.
    row("year 1", "-62135596800", "0001-01-01T00:00:00Z");
    row("before year 1", "-62135596801", "");
    row("int64 min", "-9223372036854775808", "");
    // The 100-character limit counts leading zeros too.
    row("100 characters", QString(98, u'0') + "42", "1970-01-01T00:00:42Z");
    row("101 characters", QString(99, u'0') + "42", "");
    row("space before", " 42", "");
    row("space after", "42 ", "");
    row("inner space", "4 2", "");
    row("digit separator", "1,000", "");
    row("decimal point", "1.5", "");
    row("two signs", "+-5", "");
    row("sign alone", "+", "");
    row("minus alone", "-", "");
    row("empty", "", "");
    // Epoch numbers accept only ASCII digits, unlike patterns, which accept Arabic-Indic digits
    // further down.
    row("Arabic-Indic epoch digits", QStringLiteral("\u0664\u0662"), "");

    // Internet date-time: full date, T, full time and a zone designator.
    row("ISO Z", "2024-01-02T03:04:05Z", "2024-01-02T03:04:05Z");
    // The offset is subtracted from the local time: 03:04:05 at +01:00 is 02:04:05 UTC, and at
    // -05:30 it is 08:34:05.
    row("ISO +01:00", "2024-01-02T03:04:05+01:00", "2024-01-02T02:04:05Z");
    row("ISO +0100", "2024-01-02T03:04:05+0100", "2024-01-02T02:04:05Z");
    row("ISO -05:30", "2024-01-02T03:04:05-05:30", "2024-01-02T08:34:05Z");
    // The internet form requires a zone designator, whatever the user's zone is.
    row("ISO without zone", "2024-01-02T03:04:05", "");
    row("ISO without zone in Berlin", "2024-01-02T03:04:05", "", "de_DE", "Europe/Berlin");
    row("ISO with fraction", "2024-01-02T03:04:05.123Z", "");
    row("ISO hour 24", "2024-01-02T24:00:00Z", "");
    row("ISO 29 February leap year", "2024-02-29T00:00:00Z", "2024-02-29T00:00:00Z");
    row("ISO 29 February common year", "2023-02-29T00:00:00Z", "");
    // 00:30 at +01:00 on 1 January of year 1 is 23:30 UTC in year 0, below the lower bound.
    row("ISO year 0 through its offset", "0001-01-01T00:30:00+01:00", "");
    row("ISO last second of 9999", "9999-12-31T23:59:59Z", "9999-12-31T23:59:59Z");

    // Patterns: an offset of their own, or midnight in the user's zone.
    row("weekday pattern", "Sunday, 06-Nov-94 08:49:37 +0100", "1994-11-06T07:49:37Z");
    row("weekday pattern, names in any case", "sunday, 06-nov-94 08:49:37 +0100", "1994-11-06T07:49:37Z");
    row("weekday not checked against the date", "Monday, 06-Nov-94 08:49:37 +0100", "1994-11-06T07:49:37Z");
    // Weekday and month names are matched only in the source's locale, so English names fail under
    // de_DE.
    row("English names under de_DE", "Sunday, 06-Nov-94 08:49:37 +0100", "", "de_DE");
    row("German names under de_DE", "Sonntag, 06-Nov.-94 08:49:37 +0100", "1994-11-06T07:49:37Z", "de_DE");
    row("RFC 822 offset", "2024-01-02T03:04:05-0200", "2024-01-02T05:04:05Z");
    row("date only", "2024-01-02", "2024-01-02T00:00:00Z");
    // Berlin is UTC+1 in January, so local midnight is 23:00 UTC on the previous day.
    row("date only in Berlin", "2024-01-02", "2024-01-01T23:00:00Z", "de_DE", "Europe/Berlin");
    row("30 February", "2024-02-30", "");
    row("single-digit month", "2024-1-2", "");
    row("trailing words", "2024-01-02 junk", "");
    row("leading space", " 2024-01-02", "");
    row("trailing line break", "2024-01-02\n", "");
    // Slash order follows the locale (month first in en_US, day first in en_GB). A first field
    // above 12 makes it the day in either locale.
    row("US order", "03/04/2024", "2024-03-04T00:00:00Z", "en_US");
    row("British order", "03/04/2024", "2024-04-03T00:00:00Z", "en_GB");
    row("US second order", "13/04/2024", "2024-04-13T00:00:00Z", "en_US");
    row("British second order", "04/13/2024", "2024-04-13T00:00:00Z", "en_GB");
    // Berlin is UTC+2 on 3 April, so midnight is 22:00 UTC on 2 April.
    row("British order in Berlin summer", "03/04/2024", "2024-04-02T22:00:00Z", "en_GB", "Europe/Berlin");
    row("POSIX locale is day first", "03/04/2024", "2024-04-03T00:00:00Z", "en_US_POSIX");
    // Locales whose default calendar is not Gregorian still read the date as Gregorian.
    row("Buddhist calendar locale", "2024-01-02", "2024-01-02T00:00:00Z", "th_TH");
    row("Persian calendar locale", "2024-01-02", "2024-01-02T00:00:00Z", "fa_IR");
    row("Arabic-Indic digits in a pattern", QStringLiteral("\u0662\u0660\u0662\u0664-\u0660\u0661-\u0660\u0662"),
        "2024-01-02T00:00:00Z");
    row("proleptic Gregorian before 1582", "1500-03-01", "1500-03-01T00:00:00Z");
    row("year 1 date", "0001-01-01", "0001-01-01T00:00:00Z");
    // Tokyo is UTC+9, so midnight on 1 January of year 1 is 15:00 UTC in year 0, which is
    // rejected.
    row("year 1 midnight in Tokyo is year 0 in UTC", "0001-01-01", "", "ja_JP", "Asia/Tokyo");
    row("five-digit year", "12345-01-02", "");
    // Local midnight did not exist that day; 03:00 UTC is 01:00 local at -02:00, the first time
    // after the gap.
    row("midnight skipped by a clock change", "2018-11-04", "2018-11-04T03:00:00Z", "pt_BR", "America/Sao_Paulo");
    // Midnight occurred twice that day; 04:00 UTC is the first occurrence at -04:00, not the
    // second at -05:00.
    row("midnight repeated by a clock change", "2023-11-05", "2023-11-05T04:00:00Z", "es_CU", "America/Havana");

    // Hostile sizes.
    row("1 MB of digits", QString(1 << 20, u'7'), "");
    // A single cluster passes the length limit, but it is still not a date.
    row("one cluster of a million marks", "2" + QString(1 << 20, QChar(0x0301)), "");
}

void TestDateDetector::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QString, locale);
    QFETCH(QByteArray, zone);
    QFETCH(QString, expected);

    // A detector per row gives each row its own locale and zone.
    const DateDetector detector(fixedSource(locale, zone));
    const std::optional<qint64> seconds = detector.parseDate(text);
    QCOMPARE(seconds ? isoUtc(*seconds) : QString(), expected);
}

void TestDateDetector::lengthCountsUserPerceivedCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("within");

    // Each regional indicator is a surrogate pair, so a flag is 4 code units but one character.
    // 100 flags pass the limit and 101 exceed it.
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA"); // two regional indicators, one character
    QTest::newRow("100 flags (400 code units)") << flag.repeated(100) << true;
    QTest::newRow("101 flags") << flag.repeated(101) << false;
    QTest::newRow("100 e + acute") << QStringLiteral("e\u0301").repeated(100) << true;
    // CR LF counts as one character, so 100 pairs are within the limit.
    QTest::newRow("100 CR LF pairs") << QStringLiteral("\r\n").repeated(100) << true;
    QTest::newRow("101 letters") << QString(101, u'a') << false;
    QTest::newRow("one cluster of a million marks") << "a" + QString(1 << 20, QChar(0x0301)) << true;
    QTest::newRow("1 MB of letters") << QString(1 << 20, u'a') << false;
}

void TestDateDetector::lengthCountsUserPerceivedCharacters()
{
    QFETCH(QString, text);
    QFETCH(bool, within);
    const DateDetector detector(fixedSource("en_US", "UTC"));
    QCOMPARE(detector.withinLengthLimit(text), within);
}

void TestDateDetector::localeChangesAreFollowed()
{
    DateDetector::LocaleSettings current{QStringLiteral("en_US"), "UTC"};
    // Captures current by reference, so each assignment below takes effect on the next parse.
    const DateDetector detector([&current] { return current; });
    const QString text = QStringLiteral("03/04/2024");

    QCOMPARE(isoUtc(detector.parseDate(text).value()), QStringLiteral("2024-03-04T00:00:00Z"));
    current.localeName = QStringLiteral("en_GB");
    QCOMPARE(isoUtc(detector.parseDate(text).value()), QStringLiteral("2024-04-03T00:00:00Z"));
    current.timeZoneId = "Europe/Berlin";
    QCOMPARE(isoUtc(detector.parseDate(text).value()), QStringLiteral("2024-04-02T22:00:00Z"));
}

void TestDateDetector::localeNameFromPosix_data()
{
    QTest::addColumn<QString>("posix");
    QTest::addColumn<QString>("expected");
    QTest::newRow("codeset") << "en_US.UTF-8" << "en_US";
    QTest::newRow("modifier") << "de_DE@euro" << "de_DE";
    QTest::newRow("codeset and modifier") << "sr_RS.UTF-8@latin" << "sr_RS";
    QTest::newRow("plain") << "en_GB" << "en_GB";
    // C, C.UTF-8, POSIX and an empty name all map to en_US_POSIX; a codeset or modifier is
    // stripped.
    QTest::newRow("C") << "C" << "en_US_POSIX";
    QTest::newRow("C.UTF-8") << "C.UTF-8" << "en_US_POSIX";
    QTest::newRow("POSIX") << "POSIX" << "en_US_POSIX";
    QTest::newRow("unset") << "" << "en_US_POSIX";
}

void TestDateDetector::localeNameFromPosix()
{
    QFETCH(QString, posix);
    QFETCH(QString, expected);
    QCOMPARE(DateDetector::localeNameFromPosix(posix), expected);
}

void TestDateDetector::systemLocalePrefersTimeVariables()
{
    const char *names[] = {"LC_ALL", "LC_TIME", "LANG"};
    QByteArray saved[3];
    bool wasSet[3];
    for (int i = 0; i < 3; ++i) {
        wasSet[i] = qEnvironmentVariableIsSet(names[i]);
        saved[i] = qgetenv(names[i]);
    }
    // Restores each variable, unsetting those that were unset before rather than leaving them
    // empty.
    const auto restore = qScopeGuard([&] {
        for (int i = 0; i < 3; ++i) {
            if (wasSet[i])
                qputenv(names[i], saved[i]);
            else
                qunsetenv(names[i]);
        }
    });

    qunsetenv("LC_ALL");
    qputenv("LC_TIME", "en_GB.UTF-8");
    qputenv("LANG", "en_US.UTF-8");
    // The source is created once; the changes to the environment made after it still show in later
    // calls.
    const DateDetector::LocaleSource source = DateDetector::systemLocaleSource();
    QCOMPARE(source().localeName, QStringLiteral("en_GB"));
    // Only non-emptiness is checked, since the zone comes from the host.
    QVERIFY(!source().timeZoneId.isEmpty());

    // LC_ALL takes precedence over LC_TIME.
    qputenv("LC_ALL", "de_DE.UTF-8");
    QCOMPARE(source().localeName, QStringLiteral("de_DE"));

    qunsetenv("LC_ALL");
    qunsetenv("LC_TIME");
    // With LC_ALL and LC_TIME unset, LANG decides, and C.UTF-8 maps to en_US_POSIX.
    qputenv("LANG", "C.UTF-8");
    QCOMPARE(source().localeName, QStringLiteral("en_US_POSIX"));
}

void TestDateDetector::resultIsTheDetectorsKind()
{
    const DateDetector detector(fixedSource("en_US", "UTC"));
    const std::optional<SnipwiseDetectionResult> result = detector.detect(QStringLiteral("1700000000"));
    QVERIFY(result);
    // detect returns the shared variant; get_if selects the DateResult alternative.
    const DateResult *date = std::get_if<DateResult>(&*result);
    QVERIFY(date);
    QCOMPARE(date->date, 1700000000);
    QCOMPARE(date->dateTime(), QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), QTimeZone::utc()));
    // A colour text is not a date.
    QVERIFY(!detector.detect(QStringLiteral("#FFF")));
}

QTEST_GUILESS_MAIN(TestDateDetector)
#include "tst_datedetector.moc"
