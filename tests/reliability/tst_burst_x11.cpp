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

#include <algorithm>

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

        // A term typed into the open history while the copies arrive; about a
        // quarter of the texts match it, so the list keeps changing.
        const QString term = QStringLiteral("4");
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
        const auto matchingTerm = [&term](const QList<AppSession::Entry> &stored) {
            return int(std::count_if(stored.cbegin(), stored.cend(), [&term](const AppSession::Entry &entry) {
                const std::optional<QByteArray> text = entry.bytes(QStringLiteral("public.utf8-plain-text"));
                return text && QString::fromUtf8(*text).contains(term, Qt::CaseInsensitive);
            }));
        };
        for (const AppSession::Entry &entry : std::as_const(entries)) {
            const std::optional<QByteArray> text = entry.bytes(QStringLiteral("public.utf8-plain-text"));
            QVERIFY2(text && writtenTexts.contains(*text), "a stored entry is none of the written texts");
        }
        QVERIFY2(entries.size() >= 60, qPrintable(QStringLiteral("only %1 entries").arg(entries.size())));
        qInfo("%d texts written, %lld stored, %d match the term", written, qint64(entries.size()),
              matchingTerm(entries));

        if (windows) {
            // The list shown ends as the list a fresh search gives: the last "filtered
            // n=<rows> t=<ns>" the program writes when it paints a search's results
            // counts the stored entries that match. Captures still in hand when the
            // writer stops arrive after it, so the store is read again while waiting.
            static const QRegularExpression filtered(QStringLiteral("^filtered n=(\\d+) t=\\d+$"));
            int shown = -1;
            int matching = -1;
            const auto listAgrees = [&] {
                const QStringList painted = app.lines().filter(filtered);
                if (painted.isEmpty())
                    return false;
                shown = filtered.match(painted.constLast()).captured(1).toInt();
                const Result<QList<AppSession::Entry>> read = app.readStore();
                if (!read)
                    return false;
                matching = matchingTerm(read.value());
                return shown == matching;
            };
            QVERIFY2(QTest::qWaitFor(listAgrees, 5000),
                     qPrintable(QStringLiteral("the list shows %1 rows, %2 stored entries match; %3")
                                    .arg(shown)
                                    .arg(matching)
                                    .arg(app.describe())));
            qInfo("the list shows the %d matching entries", shown);
            QVERIFY(app.hideHistory(1000));
        }
        QCOMPARE(app.stop(), std::optional<int>(0));
    }
};

QUOBBLE_X11_TEST_MAIN(TestBurst)
#include "tst_burst_x11.moc"
