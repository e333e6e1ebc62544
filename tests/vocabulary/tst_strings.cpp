/*
 * Checks Strings lookups. The first slot is the first to touch the string table, so LineCapture
 * sees anything printed while it loads and expects nothing. The data-driven slot passes raw UTF-8
 * byte keys to both text and count.
 */
#include "support/linecapture.h"
#include "vocabulary/strings.h"

#include <QtTest>

class tst_Strings : public QObject
{
    Q_OBJECT

private slots:
    // First thing in the process: the table loads here, so its lines are seen.
    void everyKeyIsDefinedOnce()
    {
        // The capture must exist before the first lookup, or lines printed during loading would be
        // missed.
        LineCapture lines;
        QCOMPARE(Strings::text("app_name"), QStringLiteral("Quobble"));
        QCOMPARE(lines.lines(), QStringList());
    }

    // Keys are UTF-8: the row hints' key holds the Command sign.
    void keysAreUtf8_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("counted");

        QTest::newRow("the hint") << QByteArray("⌘%lld") << qint64(3) << QStringLiteral("Ctrl+%lld")
                                  << QStringLiteral("Ctrl+3");
        QTest::newRow("the last hint") << QByteArray("⌘%lld") << qint64(9) << QStringLiteral("Ctrl+%lld")
                                       << QStringLiteral("Ctrl+9");
        QTest::newRow("accents, symbol, Greek and an emoji in a key")
            << QByteArray("Café ⌘ Ωmega 👍🏽 %lld") << qint64(4)
            << QStringLiteral("Ünïcödé key read back: %lld") << QStringLiteral("Ünïcödé key read back: 4");
        // A key absent from the table comes back as its own text, and count still substitutes the
        // number into it.
        QTest::newRow("a missing UTF-8 key reads as itself")
            << QByteArray("⌘missing %lld") << qint64(2) << QStringLiteral("⌘missing %lld")
            << QStringLiteral("⌘missing 2");
        // With n = 1, count picks the one form, turning "%lld lines" into "1 line".
        QTest::newRow("one and other forms") << QByteArray("%lld lines") << qint64(1) << QStringLiteral("%lld lines")
                                             << QStringLiteral("1 line");
    }
    void keysAreUtf8()
    {
        QFETCH(QByteArray, key);
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QFETCH(QString, counted);
        // The key goes in as bytes, so this compares a lookup by its UTF-8 encoding.
        QCOMPARE(Strings::text(key.constData()), text);
        QCOMPARE(Strings::count(key.constData(), n), counted);
    }
};

QTEST_GUILESS_MAIN(tst_Strings)
#include "tst_strings.moc"
