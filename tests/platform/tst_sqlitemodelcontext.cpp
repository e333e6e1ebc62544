#include "vocabulary/pasteboardtype.h"
#include "platform/qt/itemdatacodec.h"
#include "platform/qt/sqlitemodelcontext.h"
#include "support/linecapture.h"
#include "support/storefiles.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <sys/stat.h>

Q_DECLARE_METATYPE(ItemData)

using namespace StoreFiles;

namespace {

Representation rep(const QString &type, const QByteArray &bytes) { return {type, bytes}; }
Representation noBytes(const QString &type) { return {type, std::nullopt}; }

ClipboardItemPtr makeItem(ItemData data, QDateTime date, std::optional<QString> source = std::nullopt,
                          std::optional<QUrl> url = std::nullopt)
{
    return std::make_shared<ClipboardItem>(std::move(data), std::move(source), std::move(url), std::move(date));
}

ClipboardItemPtr textItem(const QByteArray &text, QDateTime date)
{
    return makeItem({rep(PasteboardType::utf8PlainText, text)}, std::move(date));
}

QDateTime at(int minute) { return QDateTime(QDate(2024, 3, 1), QTime(12, minute, 0, 125), QTimeZone::utc()); }

std::unique_ptr<SqliteModelContext> openStore(const QString &path)
{
    auto opened = SqliteModelContext::open(path);
    if (!opened)
        qWarning("could not open %s: %s", qPrintable(path), qPrintable(opened.error()));
    return opened ? std::move(opened.value()) : nullptr;
}

QList<ClipboardItemPtr> all(SqliteModelContext &store)
{
    auto fetched = store.fetchAll();
    if (!fetched)
        qWarning("fetchAll failed: %s", qPrintable(fetched.error()));
    return fetched ? fetched.value() : QList<ClipboardItemPtr>();
}

QStringList texts(const QList<ClipboardItemPtr> &items)
{
    QStringList result;
    for (const ClipboardItemPtr &item : items)
        result.append(QString::fromUtf8(item->dataForType(PasteboardType::utf8PlainText).value_or("?")));
    return result;
}

} // namespace

class TestSqliteModelContext : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void roundTripAcrossReopen();
    void filesAreOwnerOnly();
    void existingStoreIsKeptAndTightened();
    void newestFirst();
    void identityMap();
    void updateWritesByRowAndId();
    void corruptRowIsSkippedAlone();
    void typeListedTwiceIsReadBack();
    void replaceCommitsAsOne();
    void storeNewKeepsOrderAndIsSeenAtOnce();
    void storeNewFailureChangesNothing();
    void closingWaitsForStoreNew();
    void openFailsWithoutTouchingTheFile_data();
    void openFailsWithoutTouchingTheFile();
    void codecRejectsDamage_data();
    void codecRejectsDamage();
    void clearedContentIsGoneFromDisk();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestSqliteModelContext::initTestCase()
{
    // The usual desktop umask: a store created under it must still be private.
    ::umask(022);
}

void TestSqliteModelContext::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A folder that does not exist yet, as on a first run.
    m_path = m_dir->filePath(QStringLiteral("data/Quobble/history.sqlite"));
}

void TestSqliteModelContext::roundTripAcrossReopen()
{
    const ItemData data{
        rep(PasteboardType::utf8PlainText, "hello"),
        noBytes(PasteboardType::ownMarker),                      // listed, unreadable
        rep(QStringLiteral("com.example.empty"), QByteArray("")), // read, zero bytes
        rep(PasteboardType::png, QByteArray("\0\x89PNG\0\0tail\0", 12)),
        rep(QStringLiteral("org.example.t\u00fcpe"), "x"),
    };
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/my editor.desktop"));
    const ClipboardItemPtr first = makeItem(data, at(1), QStringLiteral("my-editor"), url);
    first->setTimesPasted(3);
    // Present but empty differs from absent.
    const ClipboardItemPtr second = makeItem({rep(PasteboardType::html, "<b/>")}, QDateTime(), QString(""), QUrl());
    const ClipboardItemPtr third = textItem("no source", at(2));

    qint64 firstRow = 0;
    {
        auto store = openStore(m_path);
        QVERIFY(store);
        for (const ClipboardItemPtr &item : {first, second, third})
            QVERIFY(store->insert(item));
        QVERIFY(first->storeRowId() > 0);
        QVERIFY(second->storeRowId() != first->storeRowId());
        firstRow = first->storeRowId();
        QVERIFY(store->save());
    }

    auto store = openStore(m_path);
    QVERIFY(store);
    const auto byHash = store->fetchByHashedData(first->hashedData());
    QVERIFY(byHash);
    QVERIFY(byHash.value());
    const ClipboardItemPtr &loaded = byHash.value();
    QVERIFY(loaded != first); // a fresh object from the file
    QVERIFY(*loaded == *first);
    QCOMPARE(loaded->data(), data);
    QCOMPARE(loaded->dataForType(QStringLiteral("com.example.empty")), std::optional<QByteArray>(QByteArray()));
    QCOMPARE(loaded->dataForType(PasteboardType::ownMarker), std::nullopt);
    QCOMPARE(loaded->hashedData(), first->hashedData());
    QCOMPARE(loaded->id(), first->id());
    QCOMPARE(loaded->sourceAppBundleIdentifier(), std::optional<QString>(QStringLiteral("my-editor")));
    QCOMPARE(loaded->sourceAppBundleURL(), std::optional<QUrl>(url));
    QCOMPARE(loaded->creationDate(), at(1));
    QCOMPARE(loaded->creationDate().toMSecsSinceEpoch() % 1000, 125);
    QCOMPARE(loaded->timesPasted(), 3);
    QCOMPARE(loaded->storeRowId(), firstRow);
    QCOMPARE(loaded->description(), QStringLiteral("ClipboardItem: %1").arg(firstRow));

    const auto byId = store->fetchById(first->id());
    QVERIFY(byId);
    QCOMPARE(byId.value(), loaded);

    const auto secondLoaded = store->fetchById(second->id());
    QVERIFY(secondLoaded && secondLoaded.value());
    QCOMPARE(secondLoaded.value()->sourceAppBundleIdentifier(), std::optional<QString>(QString()));
    QVERIFY(secondLoaded.value()->sourceAppBundleURL().has_value());
    QVERIFY(!secondLoaded.value()->creationDate().isValid());

    const auto thirdLoaded = store->fetchById(third->id());
    QVERIFY(thirdLoaded && thirdLoaded.value());
    QCOMPARE(thirdLoaded.value()->sourceAppBundleIdentifier(), std::nullopt);
    QCOMPARE(thirdLoaded.value()->sourceAppBundleURL(), std::nullopt);

    const auto missingId = store->fetchById(QUuid::createUuid());
    QVERIFY(missingId);
    QVERIFY(!missingId.value());
    const auto missingHash = store->fetchByHashedData(QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    QVERIFY(missingHash);
    QVERIFY(!missingHash.value());
}

void TestSqliteModelContext::filesAreOwnerOnly()
{
    auto store = openStore(m_path);
    QVERIFY(store);
    QVERIFY(store->insert(textItem("a", at(1))));
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString file = m_path + suffix;
        QVERIFY2(QFile::exists(file), qPrintable(file));
        QCOMPARE(fileMode(file), 0600);
    }
}

void TestSqliteModelContext::existingStoreIsKeptAndTightened()
{
    const ClipboardItemPtr item = textItem("kept", at(1));
    {
        auto store = openStore(m_path);
        QVERIFY(store);
        QVERIFY(store->insert(item));
    }
    QVERIFY(!QFile::exists(m_path + QStringLiteral("-wal"))); // checkpointed on close
    QCOMPARE(::chmod(QFile::encodeName(m_path).constData(), 0644), 0);

    auto store = openStore(m_path);
    QVERIFY(store);
    QCOMPARE(texts(all(*store)), QStringList{QStringLiteral("kept")});
    QVERIFY(store->insert(textItem("more", at(2))));
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QCOMPARE(fileMode(m_path + suffix), 0600);
}

void TestSqliteModelContext::newestFirst()
{
    auto store = openStore(m_path);
    QVERIFY(store);
    // Inserted out of date order, with two ties at minute 2.
    const QList<std::pair<QByteArray, int>> inserts{{"m1", 1}, {"m3", 3}, {"m2-first", 2}, {"m2-second", 2}, {"m0", 0}};
    for (const auto &[text, minute] : inserts)
        QVERIFY(store->insert(textItem(text, at(minute))));
    const QStringList expected{"m3", "m2-second", "m2-first", "m1", "m0"};
    QCOMPARE(texts(all(*store)), expected);

    store.reset();
    store = openStore(m_path);
    QVERIFY(store);
    QCOMPARE(texts(all(*store)), expected);

    // The newest of two entries with one digest is the one a lookup finds.
    const ClipboardItemPtr older = textItem("same", at(5));
    const ClipboardItemPtr newer = textItem("same", at(6));
    QVERIFY(store->insert(newer));
    QVERIFY(store->insert(older));
    const auto found = store->fetchByHashedData(older->hashedData());
    QVERIFY(found);
    QCOMPARE(found.value(), newer);
}

void TestSqliteModelContext::identityMap()
{
    auto store = openStore(m_path);
    QVERIFY(store);
    ClipboardItemPtr inserted = textItem("one", at(1));
    QVERIFY(store->insert(inserted));
    // Inserting the same object again is not a second row.
    QVERIFY(store->insert(inserted));
    QCOMPARE(all(*store).size(), 1);

    QCOMPARE(store->fetchById(inserted->id()).value(), inserted);
    QCOMPARE(store->fetchByHashedData(inserted->hashedData()).value(), inserted);
    QCOMPARE(all(*store).first(), inserted);

    // A change made in memory is what the next fetch shows, because it is the same object.
    inserted->setTimesPasted(7);
    QCOMPARE(store->fetchById(inserted->id()).value()->timesPasted(), 7);

    // Once released, the next fetch builds a fresh object from the row.
    const QUuid id = inserted->id();
    const qint64 rowId = inserted->storeRowId();
    {
        LineCapture lines;
        inserted.reset();
        QCOMPARE(lines.lines(), QStringList{QStringLiteral("ClipboardItem: deinit ClipboardItem: %1").arg(rowId)});
    }
    const ClipboardItemPtr again = store->fetchById(id).value();
    QVERIFY(again);
    QCOMPARE(again->storeRowId(), rowId);
    QCOMPARE(again->timesPasted(), 0); // never written with update()
    QCOMPARE(store->fetchByHashedData(again->hashedData()).value(), again);
}

void TestSqliteModelContext::updateWritesByRowAndId()
{
    auto store = openStore(m_path);
    QVERIFY(store);
    const ClipboardItemPtr a = textItem("a", at(1));
    const ClipboardItemPtr b = textItem("b", at(2));
    QVERIFY(store->insert(a));
    QVERIFY(store->insert(b));

    a->setTimesPasted(5);
    QVERIFY(store->update(a));

    // b is deleted; the next insert takes b's row number again.
    QVERIFY(store->remove(b));
    const ClipboardItemPtr c = textItem("c", at(3));
    QVERIFY(store->insert(c));
    QCOMPARE(c->storeRowId(), b->storeRowId());

    // A late change to the deleted entry neither brings it back nor lands on c.
    b->setTimesPasted(9);
    QVERIFY(store->update(b));
    QVERIFY(store->remove(b));
    // Nor does one to an entry that was never stored.
    QVERIFY(store->update(textItem("never stored", at(4))));

    store.reset();
    store = openStore(m_path);
    QVERIFY(store);
    const QList<ClipboardItemPtr> items = all(*store);
    QCOMPARE(texts(items), (QStringList{"c", "a"}));
    QCOMPARE(items.at(0)->timesPasted(), 0);
    QCOMPARE(items.at(1)->timesPasted(), 5);

    QVERIFY(store->removeAll());
    QVERIFY(all(*store).isEmpty());
    QCOMPARE(rawExec(m_path, {QStringLiteral("SELECT count(*) FROM ClipboardItem")}).toInt(), 0);
}

void TestSqliteModelContext::corruptRowIsSkippedAlone()
{
    const ClipboardItemPtr good1 = textItem("good 1", at(1));
    const ClipboardItemPtr bad = textItem("damaged", at(2));
    const ClipboardItemPtr good2 = textItem("good 2", at(3));
    {
        auto store = openStore(m_path);
        QVERIFY(store);
        for (const ClipboardItemPtr &item : {good1, bad, good2})
            QVERIFY(store->insert(item));
    }
    // Cut the blob short, as a damaged disk block would.
    rawExec(m_path, {QStringLiteral("UPDATE ClipboardItem SET data = substr(data, 1, 9) WHERE rowid = %1")
                         .arg(bad->storeRowId())});

    auto store = openStore(m_path);
    QVERIFY(store);
    LineCapture lines;
    QCOMPARE(texts(all(*store)), (QStringList{"good 2", "good 1"}));
    const auto byHash = store->fetchByHashedData(bad->hashedData());
    QVERIFY(byHash);
    QVERIFY(!byHash.value());
    const QStringList expectedLine{QStringLiteral("skipping unreadable history entry %1: truncated data").arg(bad->storeRowId())};
    QCOMPARE(lines.linesStartingWith(QStringLiteral("skipping")), expectedLine + expectedLine);

    // The damaged row is left in the file, not deleted.
    QCOMPARE(rawExec(m_path, {QStringLiteral("SELECT count(*) FROM ClipboardItem")}).toInt(), 3);
}

// An entry made with a type twice (string and UTF-8 text are one name) is stored
// as the entry holds it and read back whole, not refused as damaged.
void TestSqliteModelContext::typeListedTwiceIsReadBack()
{
    const ClipboardItemPtr item = makeItem({rep(PasteboardType::string, "first"), rep(PasteboardType::html, "<i>x</i>"),
                                            rep(PasteboardType::utf8PlainText, "second")},
                                           at(1));
    {
        auto store = openStore(m_path);
        QVERIFY(store);
        QVERIFY(store->insert(item));
    }
    LineCapture lines;
    auto store = openStore(m_path);
    QVERIFY(store);
    const QList<ClipboardItemPtr> read = all(*store);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first()->data(), item->data());
    QCOMPARE(read.first()->dataForType(PasteboardType::utf8PlainText), std::optional<QByteArray>("second"));
    QCOMPARE(read.first()->hashedData(), item->hashedData());
    QVERIFY(lines.linesStartingWith(QStringLiteral("skipping")).isEmpty());
}

// A re-copy's delete and insert are one commit: a refused insert leaves the
// replaced entry stored, in this connection and in the file.
void TestSqliteModelContext::replaceCommitsAsOne()
{
    const ClipboardItemPtr a = textItem("a", at(1));
    const ClipboardItemPtr b = textItem("b", at(2));
    const ClipboardItemPtr c = textItem("c", at(3));
    const ClipboardItemPtr d = textItem("d", at(4));
    {
        auto store = openStore(m_path);
        QVERIFY(store);
        QVERIFY(store->insert(a));
        QVERIFY(store->insert(b));
        QVERIFY(store->replace({a}, c));
        QCOMPARE(texts(all(*store)), (QStringList{"c", "b"}));
        QVERIFY(c->storeRowId() > 0);

        rawExec(m_path, {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ClipboardItem "
                                        "BEGIN SELECT RAISE(ABORT, 'insert refused'); END")});
        const Status refused = store->replace({b}, d);
        QVERIFY(!refused);
        QVERIFY2(refused.error().contains(QStringLiteral("insert refused")), qPrintable(refused.error()));
        QCOMPARE(d->storeRowId(), 0);
        QCOMPARE(texts(all(*store)), (QStringList{"c", "b"}));
        rawExec(m_path, {QStringLiteral("DROP TRIGGER refuse")});
        // The connection is usable afterwards: no transaction was left open.
        QVERIFY(store->replace({b}, d));
    }
    auto reopened = openStore(m_path);
    QVERIFY(reopened);
    QCOMPARE(texts(all(*reopened)), (QStringList{"d", "c"}));
}

namespace {

// Large enough that its write is still going on when the calls after it are made.
ClipboardItemPtr largeTextItem(char first, QDateTime date)
{
    QByteArray text(8 * 1024 * 1024, 'x');
    text[0] = first;
    return textItem(text, std::move(date));
}

// Records, in order, the outcomes storeNew reports.
struct Outcomes
{
    ModelContext::StoreDone doneFor(const QString &name)
    {
        return [this, name](const Status &status) { reported.append(status ? name : name + QStringLiteral(": ") + status.error()); };
    }
    QStringList reported;
};

} // namespace

// A large entry and a small one right after it are written in that order; every
// other call sees them at once, as the very objects handed over; the outcomes come
// later, in the same order.
void TestSqliteModelContext::storeNewKeepsOrderAndIsSeenAtOnce()
{
    auto store = openStore(m_path);
    QVERIFY(store);
    const ClipboardItemPtr old = textItem("old", at(1));
    QVERIFY(store->insert(old));

    Outcomes outcomes;
    const ClipboardItemPtr large = largeTextItem('L', at(2));
    const ClipboardItemPtr small = textItem("small", at(3));
    const ClipboardItemPtr replacing = textItem("replacing", at(4));
    store->storeNew({}, large, outcomes.doneFor(QStringLiteral("large")));
    store->storeNew({}, small, outcomes.doneFor(QStringLiteral("small")));
    // Replaces an entry whose own write may not be over yet.
    store->storeNew({old, small}, replacing, outcomes.doneFor(QStringLiteral("replacing")));
    QVERIFY(outcomes.reported.isEmpty()); // never from within the call

    QCOMPARE(store->fetchByHashedData(large->hashedData()).value(), large);
    QVERIFY(large->storeRowId() > 0);
    QVERIFY(small->storeRowId() > large->storeRowId());
    QVERIFY(replacing->storeRowId() > large->storeRowId());
    // A change made right after is made after them.
    QVERIFY(store->remove(large));
    QCOMPARE(texts(all(*store)), QStringList{"replacing"});
    QCOMPARE(all(*store).first(), replacing);
    QCOMPARE(outcomes.reported, QStringList());
    QTRY_COMPARE(outcomes.reported, (QStringList{"large", "small", "replacing"}));

    store.reset();
    auto reopened = openStore(m_path);
    QVERIFY(reopened);
    QCOMPARE(texts(all(*reopened)), QStringList{"replacing"});
}

// A refused write is reported with its error and leaves everything as it was: the
// entries it was to replace stay stored, the new one is not, and the next write works.
void TestSqliteModelContext::storeNewFailureChangesNothing()
{
    auto store = openStore(m_path);
    QVERIFY(store);
    const ClipboardItemPtr kept = textItem("kept", at(1));
    QVERIFY(store->insert(kept));
    rawExec(m_path, {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ClipboardItem "
                                    "BEGIN SELECT RAISE(ABORT, 'insert refused'); END")});
    Outcomes outcomes;
    const ClipboardItemPtr refused = largeTextItem('R', at(2));
    store->storeNew({kept}, refused, outcomes.doneFor(QStringLiteral("refused")));
    QTRY_COMPARE(outcomes.reported.size(), 1);
    QVERIFY2(outcomes.reported.first().startsWith(QStringLiteral("refused: "))
                 && outcomes.reported.first().contains(QStringLiteral("insert refused")),
             qPrintable(outcomes.reported.first()));
    QCOMPARE(refused->storeRowId(), 0);
    QCOMPARE(texts(all(*store)), QStringList{"kept"});
    QCOMPARE(all(*store).first(), kept);

    rawExec(m_path, {QStringLiteral("DROP TRIGGER refuse")});
    store->storeNew({kept}, refused, outcomes.doneFor(QStringLiteral("again")));
    QTRY_COMPARE(outcomes.reported.size(), 2);
    QCOMPARE(outcomes.reported.last(), QStringLiteral("again"));
    QCOMPARE(all(*store), QList<ClipboardItemPtr>{refused});
}

// Closing the store (as the program does on quitting) while writes are under way
// waits for them: nothing handed over is lost, and no outcome reaches a caller
// that may be gone.
void TestSqliteModelContext::closingWaitsForStoreNew()
{
    Outcomes outcomes;
    const ClipboardItemPtr first = largeTextItem('1', at(1));
    const ClipboardItemPtr second = largeTextItem('2', at(2));
    const ClipboardItemPtr third = textItem("third", at(3));
    {
        auto store = openStore(m_path);
        QVERIFY(store);
        store->storeNew({}, first, outcomes.doneFor(QStringLiteral("first")));
        store->storeNew({}, second, outcomes.doneFor(QStringLiteral("second")));
        store->storeNew({}, third, outcomes.doneFor(QStringLiteral("third")));
    }
    QCoreApplication::processEvents();
    QCOMPARE(outcomes.reported, QStringList());
    auto reopened = openStore(m_path);
    QVERIFY(reopened);
    const QList<ClipboardItemPtr> stored = all(*reopened);
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored.at(0)->hashedData(), third->hashedData());
    QCOMPARE(stored.at(1)->hashedData(), second->hashedData());
    QCOMPARE(stored.at(2)->hashedData(), first->hashedData());
}

void TestSqliteModelContext::openFailsWithoutTouchingTheFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("junk file") << "junk" << "file is not a database";
    QTest::newRow("directory") << "directory" << "is not a file";
    QTest::newRow("newer schema") << "newer" << "schema version 2";
    QTest::newRow("foreign table of the same name") << "foreign" << "the history table is not usable";
    // A damaged page is found before anything is written, and a journal waiting beside
    // it is not copied into the damaged file.
    QTest::newRow("damaged page") << "damaged" << "the history store is damaged";
    QTest::newRow("damaged page, journal waiting") << "damaged journal" << "the history store is damaged";
}

void TestSqliteModelContext::openFailsWithoutTouchingTheFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);

    QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
    writeUnusableStore(m_path, kind);
    const bool isFile = QFileInfo(m_path).isFile();
    if (isFile)
        QCOMPARE(::chmod(QFile::encodeName(m_path).constData(), 0644), 0);
    const QByteArray before = fileBytes(m_path);
    const QString journal = m_path + QStringLiteral("-wal");
    const QByteArray journalBefore = fileBytes(journal);
    QCOMPARE(!journalBefore.isEmpty(), kind == QLatin1String("damaged journal"));

    auto opened = SqliteModelContext::open(m_path);
    QVERIFY(!opened);
    QVERIFY2(opened.error().contains(error), qPrintable(opened.error()));

    QCOMPARE(QFileInfo(m_path).isFile(), isFile);
    QCOMPARE(fileBytes(m_path), before);
    QCOMPARE(fileBytes(journal), journalBefore);
    if (isFile)
        QCOMPARE(fileMode(m_path), 0644);
    if (kind == QLatin1String("directory"))
        QVERIFY(QDir(m_path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // Nothing new beside it either.
    QStringList companions{QStringLiteral("history.sqlite")};
    if (!journalBefore.isEmpty())
        companions << QStringLiteral("history.sqlite-wal");
    QCOMPARE(QDir(QFileInfo(m_path).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             companions);
    if (kind == QLatin1String("foreign"))
        QCOMPARE(rawExec(m_path, {QStringLiteral("PRAGMA user_version")}).toInt(), 0);
}

void TestSqliteModelContext::codecRejectsDamage_data()
{
    QTest::addColumn<QByteArray>("blob");
    QTest::addColumn<QString>("error");

    const QByteArray good = ItemDataCodec::encode({rep(PasteboardType::utf8PlainText, "abc"), noBytes("t")});
    QTest::newRow("empty") << QByteArray() << "empty data";
    QTest::newRow("unknown version") << QByteArray(1, '\x02') + good.mid(1) << "unknown data encoding version 2";
    QTest::newRow("cut in the count") << good.left(3) << "truncated data";
    QTest::newRow("cut in the bytes") << good.left(good.size() - 4) << "truncated data";
    QTest::newRow("count beyond the blob") << QByteArray("\x01\xff\xff\xff\xff", 5) << "truncated data";
    QTest::newRow("byte length beyond the blob")
        << QByteArray("\x01\0\0\0\x01\0\0\0\x01t\x01\x7f\xff\xff\xff\xff\xff\xff\xff", 19) << "truncated data";
    QTest::newRow("bad presence") << QByteArray("\x01\0\0\0\x01\0\0\0\x01t\x02", 11) << "bad presence marker";
    QTest::newRow("name not UTF-8") << QByteArray("\x01\0\0\0\x01\0\0\0\x01\xff\0", 11) << "type name is not UTF-8";
    QTest::newRow("trailing bytes") << good + QByteArray(1, '\0') << "trailing bytes after data";
    // The representations are a map: a type twice would make equality one-sided.
    QTest::newRow("type twice") << ItemDataCodec::encode({rep(QStringLiteral("t"), "a"), noBytes(QStringLiteral("t"))})
                                << "duplicate type name";
}

void TestSqliteModelContext::codecRejectsDamage()
{
    QFETCH(QByteArray, blob);
    QFETCH(QString, error);

    const Result<ItemData> decoded = ItemDataCodec::decode(blob);
    QVERIFY(!decoded);
    QCOMPARE(decoded.error(), error);
}

// A cleared history must not stay readable in the files: SQLite only unlinks deleted
// rows, and they stay in the -wal file until a checkpoint.
void TestSqliteModelContext::clearedContentIsGoneFromDisk()
{
    const QByteArray marker("quobble-secret-marker-");
    const auto markersOnDisk = [&] {
        return fileBytes(m_path).count(marker) + fileBytes(m_path + QStringLiteral("-wal")).count(marker);
    };
    auto store = openStore(m_path);
    QVERIFY(store);
    // Some entries already moved into the database file, the newest still only in the -wal.
    for (int i = 0; i < 60; ++i) {
        if (i == 50)
            rawExec(m_path, {QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")});
        QVERIFY(store->insert(textItem(marker + QByteArray(200, 'x') + QByteArray::number(i), at(i % 60))));
    }
    QVERIFY(fileBytes(m_path).count(marker) > 0);
    QVERIFY(fileBytes(m_path + QStringLiteral("-wal")).count(marker) > 0);

    QVERIFY(store->removeAll());
    QCOMPARE(markersOnDisk(), 0);
    QVERIFY(all(*store).isEmpty());
    store.reset();
    QCOMPARE(markersOnDisk(), 0);
}

QTEST_GUILESS_MAIN(TestSqliteModelContext)
#include "tst_sqlitemodelcontext.moc"
