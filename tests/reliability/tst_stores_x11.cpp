// A store the program cannot use, met at start: the user is told (the ERR-001 alert),
// the program ends with status 1 and the file stays exactly as it was.

#include "support/appsession.h"
#include "support/storefiles.h"
#include "support/xvfbsession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QtTest>

namespace {

// Hex SHA-256 of the file's bytes, so a before/after QCOMPARE shows any change to the content as
// two differing strings.
QByteArray digest(const QString &path)
{
    return QCryptographicHash::hash(StoreFiles::fileBytes(path), QCryptographicHash::Sha256).toHex();
}

} // namespace

class TestStores : public QObject
{
    Q_OBJECT

private slots:
    // One row per way a store can be unusable; StoreFiles::writeUnusableStore gets the kind string
    // and builds that store at the path.
    void refusedStoreIsLeftAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("junk") << "junk";
        QTest::newRow("directory") << "directory";
        QTest::newRow("newer schema") << "newer";
        QTest::newRow("foreign database") << "foreign";
        QTest::newRow("damaged page") << "damaged";
        QTest::newRow("damaged page, journal waiting") << "damaged journal";
    }

    void refusedStoreIsLeftAsItWas()
    {
        QFETCH(QString, kind);

        AppSession app(XvfbSession::current());
        const QString path = app.storePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        StoreFiles::writeUnusableStore(path, kind);
        const QString folder = QFileInfo(path).absolutePath();
        // Snapshot of the folder, hidden entries included, taken after the store is written and
        // before launch, so any file the program adds beside the store, or removes, fails the
        // comparison at the end.
        const QStringList filesBefore = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const QString journal = path + QStringLiteral("-wal");
        const QByteArray before = digest(path);
        const QByteArray journalBefore = digest(journal);
        const int modeBefore = StoreFiles::fileMode(path);

        QVERIFY(app.launch());
        // The alert is the program's only window; Escape is its Cancel (nothing opens).
        const quint64 alert = app.waitForWindow(20000);
        QVERIFY2(alert != 0, qPrintable(app.describe()));
        QVERIFY2(app.keyIn(alert, QStringLiteral("Escape")), qPrintable(app.describe()));
        // An empty optional means the program did not exit within ten seconds.
        const std::optional<int> code = app.waitForExit(10000);
        QVERIFY2(code.has_value(), qPrintable(app.describe()));
        QCOMPARE(*code, 1);
        // The error line must appear exactly once in the program's output, neither missing nor
        // repeated.
        QVERIFY2(app.lines().filter(QStringLiteral("Error initializing model context: ")).size() == 1,
                 qPrintable(app.describe()));

        QCOMPARE(digest(path), before);
        QCOMPARE(digest(journal), journalBefore);
        QCOMPARE(StoreFiles::fileMode(path), modeBefore);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), filesBefore);
        // For the directory kind the store path is itself a folder; the parent's listing cannot
        // see inside it, so it is checked to still hold nothing.
        if (kind == QLatin1String("directory"))
            QVERIFY(QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
};

QUOBBLE_X11_TEST_MAIN(TestStores)
#include "tst_stores_x11.moc"
