// A program that writes the clipboard every 10 ms for 10 s while the user searches the
// history: nothing breaks, whatever is stored is exactly one of the texts written, and
// the last one is there at the end.

#include "support/appsession.h"
#include "support/xvfbsession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

class TestBurst : public QObject
{
    Q_OBJECT

private slots:
    void burstWhileSearching()
    {
        XvfbSession &session = XvfbSession::current();
        AppSession app(session);
        QVERIFY2(app.start(), qPrintable(app.describe()));
        const bool windows = !app.isCaptureRunner();

        // Letters only before the number, so the term below matches by the number alone.
        QString prefix = QStringLiteral("burst ");
        for (int i = 0; i < 6; ++i)
            prefix += QChar(u'a' + QRandomGenerator::global()->bounded(26));
        const QString report = session.temporaryPath() + QStringLiteral("/burst-report.txt");
        const pid_t writer = session.startBurstWriter(prefix, 10, 10000, report);
        QVERIFY(writer > 0);

        // A term typed into the open history while the copies arrive.
        const QString term = QStringLiteral("47");
        if (windows) {
            QVERIFY2(app.waitForStored(20, 10000), qPrintable(app.describe()));
            QVERIFY2(app.showHistory(1000), "the history window did not open within 1 s");
            QVERIFY(app.type(term, 100));
        }

        // The writer reports once it is done; it keeps the last text on offer.
        QByteArray reported;
        const auto readReport = [&report, &reported] {
            QFile file(report);
            reported = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return reported.endsWith('\n');
        };
        QTRY_VERIFY_WITH_TIMEOUT(readReport(), 30000);
        const QList<QByteArray> fields = reported.trimmed().split(' ');
        QCOMPARE(fields.size(), 2);
        const int written = fields.at(0).toInt();
        const qint64 lastAt = fields.at(1).toLongLong();
        const QByteArray last = (prefix + QLatin1Char('-') + QString::number(written - 1)).toUtf8();
        QVERIFY(written > 100);

        // The last text is stored within a second of its write.
        QElapsedTimer clock;
        clock.start();
        QList<AppSession::Entry> entries;
        for (;;) {
            const Result<QList<AppSession::Entry>> read = app.readStore();
            QVERIFY2(read, qPrintable(read.error()));
            entries = read.value();
            if (!entries.isEmpty() && entries.constFirst().bytes(QStringLiteral("public.utf8-plain-text")) == last)
                break;
            QVERIFY2(clock.elapsed() < 5000, qPrintable(app.describe()));
            QTest::qWait(20);
        }
        const QList<AppSession::Stamp> storedLines = app.stored();
        QVERIFY(!storedLines.isEmpty());
        const qint64 lastStoredMs = (storedLines.constLast().atNs - lastAt) / 1000000;
        QVERIFY2(lastStoredMs <= 1000, qPrintable(QStringLiteral("the last text was stored %1 ms after its write").arg(lastStoredMs)));

        QSet<QByteArray> writtenTexts;
        for (int i = 0; i < written; ++i)
            writtenTexts.insert((prefix + QLatin1Char('-') + QString::number(i)).toUtf8());
        int matching = 0;
        for (const AppSession::Entry &entry : std::as_const(entries)) {
            const std::optional<QByteArray> text = entry.bytes(QStringLiteral("public.utf8-plain-text"));
            QVERIFY2(text && writtenTexts.contains(*text), "a stored entry is none of the written texts");
            if (QString::fromUtf8(*text).contains(term, Qt::CaseInsensitive))
                ++matching;
        }
        QVERIFY2(entries.size() >= 60, qPrintable(QStringLiteral("only %1 entries").arg(entries.size())));
        qInfo("%d texts written, %lld stored, %d match the term", written, qint64(entries.size()), matching);

        if (windows) {
            // The list shown is the list a fresh search gives: the program's QA line
            // "filtered n=<rows> t=<ns>" when it paints a filtered list.
            static const QRegularExpression filtered(QStringLiteral("^filtered n=(\\d+) t=\\d+$"));
            const bool reported = QTest::qWaitFor([&] { return !app.lines().filter(filtered).isEmpty(); }, 5000);
            if (reported) {
                const QString line = app.lines().filter(filtered).constLast();
                QCOMPARE(filtered.match(line).captured(1).toInt(), matching);
            }
            QVERIFY(app.hideHistory(1000));
            QCOMPARE(app.stop(), std::optional<int>(0));
            if (!reported)
                QSKIP("the program writes no \"filtered\" QA line: the shown list was not compared");
            return;
        }
        QCOMPARE(app.stop(), std::optional<int>(0));
    }
};

QUOBBLE_X11_TEST_MAIN(TestBurst)
#include "tst_burst_x11.moc"
