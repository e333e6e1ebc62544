// A store the program cannot use, met at start: the user is told (the ERR-001 alert),
// the program ends with status 1 and the file stays exactly as it was.

#include "support/appsession.h"
#include "support/storefiles.h"
#include "support/xvfbsession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

void rawExec(const QString &path, const QStringList &statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("raw open failed");
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            if (!query.exec(statement))
                qFatal("raw statement failed: %s", qPrintable(query.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

QByteArray digest(const QString &path)
{
    return QCryptographicHash::hash(StoreFiles::fileBytes(path), QCryptographicHash::Sha256).toHex();
}

} // namespace

class TestStores : public QObject
{
    Q_OBJECT

private slots:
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
        if (kind == QLatin1String("junk")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("these are notes, not a database\n").repeated(200));
        } else if (kind == QLatin1String("directory")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("newer")) {
            rawExec(path, {QStringLiteral("CREATE TABLE ClipboardItem (x)"), QStringLiteral("PRAGMA user_version = 2")});
        } else if (kind == QLatin1String("foreign")) {
            rawExec(path, {QStringLiteral("CREATE TABLE ClipboardItem (name TEXT)"),
                           QStringLiteral("INSERT INTO ClipboardItem VALUES ('theirs')")});
        } else {
            StoreFiles::writeDamagedStore(path, kind.endsWith(QLatin1String("journal")));
        }
        const QString folder = QFileInfo(path).absolutePath();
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
        const std::optional<int> code = app.waitForExit(10000);
        QVERIFY2(code.has_value(), qPrintable(app.describe()));
        QCOMPARE(*code, 1);
        QVERIFY2(app.lines().filter(QStringLiteral("Error initializing model context: ")).size() == 1,
                 qPrintable(app.describe()));

        QCOMPARE(digest(path), before);
        QCOMPARE(digest(journal), journalBefore);
        QCOMPARE(StoreFiles::fileMode(path), modeBefore);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), filesBefore);
        if (kind == QLatin1String("directory"))
            QVERIFY(QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
};

QUOBBLE_X11_TEST_MAIN(TestStores)
#include "tst_stores_x11.moc"
