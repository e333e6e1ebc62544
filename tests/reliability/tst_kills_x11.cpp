// The program killed (SIGKILL) at random moments while copies arrive, restarted after
// each kill: what it had time to store survives, once, and only its owner can read it.
// The seed is printed; QUOBBLE_SEED=<n> repeats a run.

#include "support/appsession.h"
#include "support/storefiles.h"
#include "support/xvfbsession.h"

#include "vocabulary/pasteboardtype.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <limits>

namespace {

// Noise does not compress: about a megabyte as PNG.
QByteArray noisePng(QRandomGenerator &random)
{
    QImage image(600, 560, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; x += 4) {
            const quint32 value = random.generate();
            std::memcpy(line + x, &value, size_t(std::min(4, image.width() * 3 - x)));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

quint32 seedOfRun()
{
    bool given = false;
    const quint32 seed = qEnvironmentVariable("QUOBBLE_SEED").toUInt(&given);
    return given ? seed : QRandomGenerator::global()->generate();
}

struct Copy
{
    QByteArray bytes;
    QString target;
    qint64 atNs = 0;
};

} // namespace

class TestKills : public QObject
{
    Q_OBJECT

private slots:
    void copiesSurviveKills()
    {
        const quint32 seed = seedOfRun();
        qInfo("seed %u (QUOBBLE_SEED=%u repeats this run)", seed, seed);
        QRandomGenerator random(seed);
        // QUOBBLE_KILL_COPIES shortens a run while looking into a failure.
        const int copies = qEnvironmentVariableIntValue("QUOBBLE_KILL_COPIES") > 20 ? qEnvironmentVariableIntValue("QUOBBLE_KILL_COPIES") : 200;
        constexpr int kills = 8;

        QSet<int> killAfter;
        while (killAfter.size() < kills)
            killAfter.insert(random.bounded(10, copies - 10));

        AppSession app(XvfbSession::current());
        QVERIFY2(app.start(), qPrintable(app.describe()));

        QList<Copy> made;
        QList<qint64> killedAt;
        for (int i = 0; i < copies; ++i) {
            Copy copy;
            if (i % 10 == 9) {
                copy = made.at(random.bounded(int(made.size()))); // a re-copy
            } else if (i % 25 == 12) {
                copy.bytes = noisePng(random);
                copy.target = QStringLiteral("image/png");
            } else {
                copy.bytes = QStringLiteral("copy %1 of run %2: %3").arg(i).arg(seed).arg(random.generate(), 8, 16, QLatin1Char('0')).toUtf8();
                copy.target = QStringLiteral("UTF8_STRING");
            }
            copy.atNs = app.copy(copy.bytes, copy.target);
            QVERIFY2(copy.atNs > 0, "xclip did not take the clipboard");
            made.append(copy);

            if (killAfter.contains(i)) {
                // A random moment within the next copy's spacing: mid-read, mid-store or idle.
                QTest::qWait(random.bounded(0, 400));
                killedAt.append(AppSession::monotonicNowNs());
                app.kill();
                QVERIFY2(app.start(), qPrintable(QStringLiteral("restart after kill %1: ").arg(killedAt.size()) + app.describe()));
            } else {
                QTest::qWait(random.bounded(250, 400)); // the pace of the copies themselves
            }
        }
        // The last copy taken in, then an ordinary quit, which loses nothing taken in:
        // every copy since the last kill must be there.
        QTRY_VERIFY2_WITH_TIMEOUT(!app.stored().isEmpty() && app.stored().constLast().atNs > made.constLast().atNs,
                                  qPrintable(app.describe()), 10000);
        killedAt.append(std::numeric_limits<qint64>::max());
        QCOMPARE(app.stop(), std::optional<int>(0));

        const Result<QList<AppSession::Entry>> stored = app.readStore();
        QVERIFY2(stored, qPrintable(stored.error()));
        const auto count = [&stored](const QByteArray &bytes) {
            return std::count_if(stored.value().cbegin(), stored.value().cend(), [&bytes](const AppSession::Entry &entry) {
                return std::any_of(entry.data.cbegin(), entry.data.cend(),
                                   [&bytes](const Representation &r) { return r.bytes && *r.bytes == bytes; });
            });
        };
        // Every copy made over a second before the next kill is there exactly once.
        int checked = 0;
        for (qsizetype i = 0; i < made.size(); ++i) {
            const qint64 nextKill = *std::find_if(killedAt.cbegin(), killedAt.cend(),
                                                  [&](qint64 at) { return at > made.at(i).atNs; });
            const qint64 count_ = count(made.at(i).bytes);
            if (nextKill - made.at(i).atNs > 1000000000) {
                QVERIFY2(count_ == 1, qPrintable(QStringLiteral("copy %1 (%2, %3 ms before a kill) stored %4 times; %5 entries")
                                                     .arg(i)
                                                     .arg(made.at(i).target)
                                                     .arg((nextKill - made.at(i).atNs) / 1000000)
                                                     .arg(count_)
                                                     .arg(stored.value().size())
                                                 + app.describe()));
                ++checked;
            } else {
                QVERIFY2(count_ <= 1, qPrintable(QStringLiteral("copy %1 stored %2 times").arg(i).arg(count_)));
            }
        }
        QVERIFY(checked > copies / 2);
        // Nothing else, and one row per digest.
        QSet<QString> digests;
        QSet<QByteArray> madeBytes;
        for (const Copy &copy : std::as_const(made))
            madeBytes.insert(copy.bytes);
        for (const AppSession::Entry &entry : stored.value()) {
            QVERIFY2(!digests.contains(entry.hashedData), "two rows with one digest");
            digests.insert(entry.hashedData);
            QVERIFY(std::any_of(entry.data.cbegin(), entry.data.cend(),
                                [&madeBytes](const Representation &r) { return r.bytes && madeBytes.contains(*r.bytes); }));
        }
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            const QString file = app.storePath() + suffix;
            if (QFile::exists(file))
                QCOMPARE(StoreFiles::fileMode(file), 0600);
        }
    }
};

QUOBBLE_X11_TEST_MAIN(TestKills)
#include "tst_kills_x11.moc"
