/*
 * Checks the Graphemes functions against tables that list, for each text, the UTF-16 offset where
 * each user-perceived character starts, with the text's length as the last entry. The boundaries
 * slot derives what count, startsOf and charactersHolding should return from that same list, so
 * all of them must agree with one walk. The other slots cover countUpTo's limit, a long
 * mostly-ASCII text and many threads counting the same text at once.
 */
#include "vocabulary/graphemes.h"

#include <QtConcurrent>
#include <QtTest>

using Units = QList<qsizetype>;

class tst_Graphemes : public QObject
{
    Q_OBJECT

private slots:
    // Every character's start: the one walk the other functions are cut from.
    void boundaries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Units>("expected");

        // An empty text still has one boundary, 0, so its count is 0.
        QTest::newRow("empty") << QString() << Units{0};
        QTest::newRow("ASCII") << QStringLiteral("abc") << Units{0, 1, 2, 3};
        QTest::newRow("CR LF is one character") << QStringLiteral("a\r\nb") << Units{0, 1, 3, 4};
        QTest::newRow("a lone CR") << QStringLiteral("a\rb") << Units{0, 1, 2, 3};
        QTest::newRow("accent joins the letter before it") << QStringLiteral("ae\u0301x") << Units{0, 1, 3, 4};
        QTest::newRow("accent first") << QStringLiteral("\u0301a") << Units{0, 1, 2};
        // The thumbs-up and its skin-tone modifier are each a surrogate pair, so this one
        // character spans 4 units.
        QTest::newRow("emoji with skin tone") << QStringLiteral("👍🏽ab") << Units{0, 4, 5, 6};
        QTest::newRow("two flags") << QStringLiteral("🇩🇪🇫🇷") << Units{0, 4, 8};
        // Man, ZWJ, woman, ZWJ, girl take 2+1+2+1+2 = 8 units, so the character starting at 1 ends
        // at 9.
        QTest::newRow("family joined by ZWJ") << QStringLiteral("x👨‍👩‍👧y") << Units{0, 1, 9, 10};
        // The three conjoining jamo units 0 to 2 form one character, and the full stop starts at
        // 3.
        QTest::newRow("Hangul jamo make one syllable") << QStringLiteral("\u1100\u1161\u11A8.") << Units{0, 3, 4};
        QTest::newRow("Latin-1 letters are simple") << QStringLiteral("café") << Units{0, 1, 2, 3, 4};
        QTest::newRow("simple run after a complex one")
            << QStringLiteral("e\u0301abc") << Units{0, 2, 3, 4, 5};
    }
    void boundaries()
    {
        QFETCH(QString, text);
        QFETCH(Units, expected);
        QCOMPARE(Graphemes::boundaries(text), expected);
        QCOMPARE(Graphemes::count(text), expected.size() - 1);

        // The other functions agree with the boundaries.
        Units characters;
        // Character indices run from 0 to count+1: index count is the end and count+1 is past it.
        // Both map to text.size(). For "abc", characters {0..4} give starts {0,1,2,3,3}.
        for (qsizetype k = 0; k <= expected.size(); ++k)
            characters << k;
        Units starts = expected;
        starts << text.size(); // past the end
        QCOMPARE(Graphemes::startsOf(text, characters), starts);
        Units units, holders;
        for (qsizetype unit = 0; unit < text.size(); ++unit) {
            units << unit;
            // The holder of a unit is the last boundary at or before it, which is upper_bound
            // minus one. For "a\r\nb", unit 2 (the LF) finds 3 at index 2, so its holder is
            // character 1, the CR LF.
            holders << qsizetype(std::upper_bound(expected.cbegin(), expected.cend(), unit) - expected.cbegin() - 1);
        }
        QCOMPARE(Graphemes::charactersHolding(text, units), holders);
    }

    void countStopsAtTheLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<qsizetype>("expected");

        QTest::newRow("below") << QStringLiteral("abc") << qsizetype(5) << qsizetype(3);
        QTest::newRow("at") << QStringLiteral("abc") << qsizetype(3) << qsizetype(3);
        QTest::newRow("above") << QStringLiteral("abcdef") << qsizetype(4) << qsizetype(4);
        QTest::newRow("zero") << QStringLiteral("abc") << qsizetype(0) << qsizetype(0);
        // Each emoji is 4 units, yet the limit of 2 is counted in characters.
        QTest::newRow("clusters, not units") << QStringLiteral("👍🏽👍🏽👍🏽") << qsizetype(2) << qsizetype(2);
        // Fifty 2-unit characters with a limit of 60 return 50: the whole text is below the limit.
        QTest::newRow("accents do not count") << QString(QStringLiteral("e\u0301")).repeated(50) << qsizetype(60)
                                              << qsizetype(50);
    }
    void countStopsAtTheLimit()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, limit);
        QFETCH(qsizetype, expected);
        QCOMPARE(Graphemes::countUpTo(text, limit), expected);
    }

    void longTexts()
    {
        // A megabyte of ASCII with one accent at the end: the walk starts just before it.
        QString text(1 << 20, u'a');
        text += QStringLiteral("e\u0301z");
        // 2^20 letters, then e plus accent as one character, then z: n characters in n+1 units.
        const qsizetype n = (1 << 20) + 2;
        QCOMPARE(Graphemes::count(text), n);
        // Character n-1 is the z at the last unit. Indices n and n+5 both clamp to the end.
        QCOMPARE(Graphemes::startsOf(text, {0, 1 << 19, n - 1, n, n + 5}),
                 (Units{0, 1 << 19, text.size() - 1, text.size(), text.size()}));
        // Unit 2^20+1 is the combining accent, so it belongs to character 2^20, the e.
        QCOMPARE(Graphemes::charactersHolding(text, {(1 << 20) + 1, text.size() - 1}), (Units{(1 << 20), n - 1}));
    }

    void threadsWalkAtOnce()
    {
        // Each worker has its own iterator: parallel walks over complex text agree.
        const QString text = QString(QStringLiteral("👍🏽e\u0301x")).repeated(2000);
        // Each repetition is 3 characters (emoji, accented e, x), so 2000 repetitions give 6000
        // for every one of the 64 workers.
        const QList<qsizetype> counts = QtConcurrent::blockingMapped(
            QList<int>(64, 0), [&text](int) { return Graphemes::count(text); });
        for (qsizetype c : counts)
            QCOMPARE(c, qsizetype(6000));
    }
};

QTEST_GUILESS_MAIN(tst_Graphemes)
#include "tst_graphemes.moc"
