#include "platform/qt/sqlitemodelcontext.h"

#include "platform/qt/itemdatacodec.h"
#include "platform/qt/sqlitehistoryrow.h"
#include "platform/qt/sqlitestorewriter.h"
#include "vocabulary/diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QVariant>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString selectColumns = QStringLiteral(
    "SELECT rowid, id, data, hashedData, sourceAppBundleIdentifier, sourceAppBundleURL, creationDate, timesPasted "
    "FROM ClipboardItem");
// Newest first; on equal dates the later insert first.
const QString newestFirst = QStringLiteral(" ORDER BY creationDate DESC, rowid DESC");

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Creates the file owner-only without touching one that is already there:
// SQLite gives -wal and -shm the mode of the database file.
Status createIfMissing(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return Status();
    }
    if (errno == EEXIST)
        return Status();
    return Status::failure(QStringLiteral("could not create %1: %2").arg(path, systemError()));
}

// Drops group and other permissions from a file that exists.
Status makeOwnerOnly(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::stat(native.constData(), &info) != 0)
        return errno == ENOENT ? Status()
                               : Status::failure(QStringLiteral("could not inspect %1: %2")
                                                     .arg(path, systemError()));
    if ((info.st_mode & 077) == 0)
        return Status();
    if (::chmod(native.constData(), info.st_mode & 0700) != 0)
        return Status::failure(QStringLiteral("could not make %1 private: %2")
                                   .arg(path, systemError()));
    return Status();
}

Status createSchema(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (Status s = SqliteHistoryRow::exec(query, QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("could not start the schema")); !s)
        return s;
    // Only the entry's seven fields; the row's own rowid is the store's identity of an entry.
    // The blob comes last: a column stored after a large blob sits at the end of its
    // overflow chain, and every lookup by digest would read whole images to reach it.
    const QString create = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ClipboardItem ("
        " id TEXT NOT NULL,"                     // UUID, no braces
        " hashedData TEXT NOT NULL,"
        " sourceAppBundleIdentifier TEXT,"
        " sourceAppBundleURL TEXT,"              // fully encoded
        " creationDate INTEGER,"                 // milliseconds since the epoch, UTC
        " timesPasted INTEGER NOT NULL DEFAULT 0,"
        " data BLOB NOT NULL)");                 // ItemDataCodec
    Status s = SqliteHistoryRow::exec(query, create, QStringLiteral("could not create the table"));
    if (s)
        s = SqliteHistoryRow::exec(query, QStringLiteral("PRAGMA user_version = %1").arg(SqliteModelContext::schemaVersion),
                                   QStringLiteral("could not record the schema version"));
    if (s)
        s = SqliteHistoryRow::exec(query, QStringLiteral("COMMIT"), QStringLiteral("could not commit the schema"));
    if (!s)
        query.exec(QStringLiteral("ROLLBACK"));
    return s;
}

// The store writes its file and, beside it, its journal: both must be allowed before
// anything is read, or every copy would be lost later. Asked as the writes will be
// (root may write a file of mode 0400, so that is no fault for root).
Status checkWritable(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return Status::failure(QStringLiteral("the folder %1 of the history store is not writable: %2").arg(folder, systemError()));
    if (::access(QFile::encodeName(path).constData(), R_OK | W_OK) != 0)
        return Status::failure(QStringLiteral("the history store %1 is not writable: %2").arg(path, systemError()));
    return Status();
}

// The checks that can refuse the file, all reads; the schema version when it passes.
Result<int> inspect(QSqlDatabase &db, const QString &path)
{
    using R = Result<int>;
    // open() succeeds on any readable file; the first statement is what tells a database.
    if (!db.open())
        return R::failure(SqliteHistoryRow::failed(QStringLiteral("could not open %1").arg(path), db.lastError()));
    QSqlQuery query(db);
    if (Status s = SqliteHistoryRow::exec(query, QStringLiteral("PRAGMA user_version"), QStringLiteral("could not read the schema version")); !s)
        return R::failure(s.error());
    const int version = query.next() ? query.value(0).toInt() : -1;
    if (version < 0)
        return R::failure(QStringLiteral("could not read the schema version"));
    if (version > SqliteModelContext::schemaVersion)
        return R::failure(QStringLiteral("the history store has schema version %1, newer than this program's %2")
                              .arg(version)
                              .arg(SqliteModelContext::schemaVersion));
    if (Status s = SqliteHistoryRow::exec(
            query, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'ClipboardItem'"),
            QStringLiteral("could not read the schema"));
        !s)
        return R::failure(s.error());
    const bool hasTable = query.next() && query.value(0).toInt() > 0;
    if (version == SqliteModelContext::schemaVersion && !hasTable)
        return R::failure(QStringLiteral("the history table is missing"));
    // A table of that name left by something else must not be taken for ours.
    if (hasTable) {
        if (Status s = SqliteHistoryRow::exec(query, selectColumns + QStringLiteral(" LIMIT 0"), QStringLiteral("the history table is not usable")); !s)
            return R::failure(s.error());
    }
    // A damaged page would load nothing and take new writes on top of the damage:
    // every page is read once before anything is written.
    if (Status s = SqliteHistoryRow::exec(query, QStringLiteral("PRAGMA quick_check(1)"), QStringLiteral("the history store is damaged")); !s)
        return R::failure(s.error());
    // The verdict names pages and cells, never what they hold; it can run over lines.
    const QString verdict = query.next() ? query.value(0).toString().simplified() : QString();
    if (verdict != QLatin1String("ok"))
        return R::failure(QStringLiteral("the history store is damaged: ") + verdict);
    return version;
}

// Runs the checks on a read-only connection of their own, so a refused file is left as
// it was: no statement can write it, and closing that connection cannot copy an
// existing journal into it (a read-write connection checkpoints when it closes).
Result<int> inspectReadOnly(const QString &connectionName, const QString &path)
{
    Result<int> result = Result<int>::failure(QString());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        if (!db.isValid())
            return Result<int>::failure(QStringLiteral("the SQLite driver is not available"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        result = inspect(db, path);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return result;
}

// The file passed the checks: WAL journal, the table when new, and a writer's lock.
Status prepare(QSqlDatabase &db, const QString &path, int version)
{
    if (!db.open())
        return Status::failure(SqliteHistoryRow::failed(QStringLiteral("could not open %1").arg(path), db.lastError()));
    QSqlQuery query(db);
    if (Status s = SqliteHistoryRow::exec(query, QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("could not set the journal mode")); !s)
        return s;
    if (!query.next() || query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return Status::failure(QStringLiteral("could not switch the journal to WAL"));
    if (Status s = SqliteHistoryRow::exec(query, QStringLiteral("PRAGMA synchronous=NORMAL"), QStringLiteral("could not set synchronous mode")); !s)
        return s;
    // Deleted entries are overwritten, not just unlinked: a cleared history must not
    // stay readable in the file. Debian's build has it on already; other builds may not.
    if (Status s = SqliteHistoryRow::exec(query, QStringLiteral("PRAGMA secure_delete=ON"), QStringLiteral("could not turn on secure delete")); !s)
        return s;
    query.finish();

    if (version == 0) {
        if (Status s = createSchema(db); !s)
            return s;
    }
    // Another program holding the store's write lock would make every capture wait and fail.
    if (Status s = SqliteHistoryRow::exec(query, QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("the history store cannot be locked for writing")); !s)
        return s;
    if (Status s = SqliteHistoryRow::exec(query, QStringLiteral("ROLLBACK"), QStringLiteral("the history store cannot be locked for writing")); !s)
        return s;
    query.finish();

    for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        if (Status s = makeOwnerOnly(file); !s)
            return s;
    }
    return Status();
}

} // namespace

Result<std::unique_ptr<SqliteModelContext>> SqliteModelContext::open(const QString &path)
{
    using R = Result<std::unique_ptr<SqliteModelContext>>;
    if (path.isEmpty())
        return R::failure(QStringLiteral("no location for the history store"));

    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return R::failure(QStringLiteral("could not create the folder %1").arg(folder));
    if (Status s = createIfMissing(path); !s)
        return R::failure(s.error());
    if (!QFileInfo(path).isFile())
        return R::failure(QStringLiteral("the history store %1 is not a file").arg(path));
    if (Status s = checkWritable(path); !s)
        return R::failure(s.error());

    static int connections = 0;
    const QString connectionName = QStringLiteral("quobble-history-%1").arg(++connections);
    // Reading a store in WAL mode makes its -wal and -shm: a refused store is left
    // without those that were not there before.
    QStringList made;
    for (const QString &companion : {path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        if (!QFileInfo::exists(companion))
            made.append(companion);
    }
    const Result<int> version = inspectReadOnly(connectionName + QStringLiteral("-check"), path);
    if (!version) {
        for (const QString &companion : std::as_const(made)) {
            if (companion.endsWith(QLatin1String("-shm")) || QFileInfo(companion).size() == 0)
                QFile::remove(companion);
        }
        return R::failure(version.error());
    }

    std::unique_ptr<SqliteModelContext> context(new SqliteModelContext(connectionName, path));
    QSqlDatabase db = QSqlDatabase::database(context->m_connectionName, false);
    if (!db.isValid())
        return R::failure(QStringLiteral("the SQLite driver is not available"));
    if (Status s = prepare(db, path, version.value()); !s)
        return R::failure(s.error());
    return R(std::move(context));
}

SqliteModelContext::SqliteModelContext(QString connectionName, QString path)
    : m_connectionName(std::move(connectionName))
    , m_path(std::move(path))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_path);
    m_writer = std::make_unique<SqliteStoreWriter>(m_connectionName + QStringLiteral("-writer"), m_path);
}

SqliteModelContext::~SqliteModelContext()
{
    // Every entry handed over is written before the store closes.
    m_writer.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void SqliteModelContext::flush()
{
    if (m_writer->hasWork())
        m_writer->finish();
}

Result<ClipboardItemPtr> SqliteModelContext::fetchByHashedData(const QString &hashedData)
{
    const auto found = fetch(QStringLiteral("hashedData"), hashedData, true);
    if (!found)
        return Result<ClipboardItemPtr>::failure(found.error());
    return found->isEmpty() ? ClipboardItemPtr() : found->first();
}

Result<ClipboardItemPtr> SqliteModelContext::fetchById(const QUuid &id)
{
    const auto found = fetch(QStringLiteral("id"), id.toString(QUuid::WithoutBraces), true);
    if (!found)
        return Result<ClipboardItemPtr>::failure(found.error());
    return found->isEmpty() ? ClipboardItemPtr() : found->first();
}

Result<QList<ClipboardItemPtr>> SqliteModelContext::fetchAll()
{
    forgetReleased();
    return fetch(QString(), QVariant(), false);
}

Result<QList<ClipboardItemPtr>> SqliteModelContext::fetch(const QString &column, const QVariant &value, bool firstOnly)
{
    using R = Result<QList<ClipboardItemPtr>>;
    flush();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    // No LIMIT for a single entry: an unreadable row is skipped and the next one taken.
    QString statement = selectColumns;
    if (!column.isEmpty())
        statement += QStringLiteral(" WHERE ") + column + QStringLiteral(" = ?");
    statement += newestFirst;
    if (!query.prepare(statement))
        return R::failure(SqliteHistoryRow::failed(QStringLiteral("could not fetch entries"), query.lastError()));
    if (!column.isEmpty())
        query.addBindValue(value);
    if (!query.exec())
        return R::failure(SqliteHistoryRow::failed(QStringLiteral("could not fetch entries"), query.lastError()));

    QList<ClipboardItemPtr> items;
    while (query.next()) {
        if (ClipboardItemPtr item = materialise(query)) {
            items.append(std::move(item));
            if (firstOnly)
                break;
        }
    }
    if (query.lastError().isValid())
        return R::failure(SqliteHistoryRow::failed(QStringLiteral("could not fetch entries"), query.lastError()));
    return items;
}

ClipboardItemPtr SqliteModelContext::materialise(const QSqlQuery &query)
{
    const qint64 rowId = query.value(0).toLongLong();
    if (ClipboardItemPtr live = m_live.value(rowId).lock())
        return live;

    auto skip = [rowId](const QString &reason) {
        // The row stays in the file untouched; only its id is named, never its content.
        diagnostics::line(QStringLiteral("skipping unreadable history entry %1: %2").arg(rowId).arg(reason));
        return ClipboardItemPtr();
    };

    ClipboardItem::Stored stored;
    stored.id = QUuid::fromString(query.value(1).toString());
    if (stored.id.isNull())
        return skip(QStringLiteral("bad id"));
    Result<ItemData> data = ItemDataCodec::decode(query.value(2).toByteArray());
    if (!data)
        return skip(data.error());
    stored.data = std::move(data.value());
    stored.hashedData = query.value(3).toString();
    if (!query.isNull(4))
        stored.sourceAppBundleIdentifier = query.value(4).toString();
    if (!query.isNull(5))
        stored.sourceAppBundleURL = QUrl::fromEncoded(query.value(5).toString().toUtf8());
    if (!query.isNull(6))
        stored.creationDate = QDateTime::fromMSecsSinceEpoch(query.value(6).toLongLong(), QTimeZone::utc());
    stored.timesPasted = query.value(7).toLongLong();

    ClipboardItemPtr item = ClipboardItem::fromStored(std::move(stored), rowId);
    m_live.insert(rowId, item);
    return item;
}

void SqliteModelContext::forgetReleased()
{
    for (auto it = m_live.begin(); it != m_live.end();) {
        if (it.value().expired())
            it = m_live.erase(it);
        else
            ++it;
    }
}

bool SqliteModelContext::isStored(const ClipboardItemPtr &item) const
{
    return item->storeRowId() > 0 && m_live.value(item->storeRowId()).lock() == item;
}

Result<qint64> SqliteModelContext::insertRow(const ClipboardItem &item)
{
    return SqliteHistoryRow::of(item).insert(QSqlDatabase::database(m_connectionName, false));
}

void SqliteModelContext::noteInserted(const ClipboardItemPtr &item, qint64 rowId)
{
    item->setStoreRowId(rowId);
    m_live.insert(rowId, item);
}

Status SqliteModelContext::insert(const ClipboardItemPtr &item)
{
    if (!item)
        return Status::failure(QStringLiteral("no entry to insert"));
    flush();
    if (isStored(item))
        return Status(); // already stored
    const Result<qint64> rowId = insertRow(*item);
    if (!rowId)
        return Status::failure(rowId.error());
    noteInserted(item, rowId.value());
    return Status();
}

Status SqliteModelContext::update(const ClipboardItemPtr &item)
{
    // An entry that was never stored, or was deleted meanwhile, has no row to write to,
    // and a change to it must not bring it back.
    flush();
    if (!item || item->storeRowId() <= 0)
        return Status();

    // By row and id: a row number reused after a delete must not take another entry's changes.
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral(
        "UPDATE ClipboardItem SET data = ?, hashedData = ?, sourceAppBundleIdentifier = ?, sourceAppBundleURL = ?, "
        "creationDate = ?, timesPasted = ? WHERE rowid = ? AND id = ?"));
    SqliteHistoryRow::of(*item).bindFields(query);
    query.addBindValue(item->storeRowId());
    query.addBindValue(item->id().toString(QUuid::WithoutBraces));
    if (!query.exec())
        return Status::failure(SqliteHistoryRow::failed(QStringLiteral("could not update the entry"), query.lastError()));
    return Status();
}

Status SqliteModelContext::deleteRow(const ClipboardItem &item)
{
    return SqliteHistoryRow::remove(QSqlDatabase::database(m_connectionName, false), item.storeRowId(),
                                    item.id().toString(QUuid::WithoutBraces));
}

void SqliteModelContext::noteDeleted(const ClipboardItemPtr &item)
{
    if (m_live.value(item->storeRowId()).lock() == item)
        m_live.remove(item->storeRowId());
}

Status SqliteModelContext::remove(const ClipboardItemPtr &item)
{
    flush();
    if (!item || item->storeRowId() <= 0)
        return Status();
    if (Status s = deleteRow(*item); !s)
        return s;
    noteDeleted(item);
    return Status();
}

Status SqliteModelContext::replace(const QList<ClipboardItemPtr> &replaced, const ClipboardItemPtr &item)
{
    if (!item)
        return Status::failure(QStringLiteral("no entry to insert"));
    flush();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (Status s = SqliteHistoryRow::exec(query, QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("could not start the replacement")); !s)
        return s;
    Status s;
    for (const ClipboardItemPtr &old : replaced) {
        if (old && old->storeRowId() > 0) {
            s = deleteRow(*old);
            if (!s)
                break;
        }
    }
    const bool insertNew = !isStored(item);
    qint64 rowId = 0;
    if (s && insertNew) {
        const Result<qint64> inserted = insertRow(*item);
        if (inserted)
            rowId = inserted.value();
        else
            s = Status::failure(inserted.error());
    }
    if (s)
        s = SqliteHistoryRow::exec(query, QStringLiteral("COMMIT"), QStringLiteral("could not commit the replacement"));
    if (!s) {
        // Nothing of it stays: the replaced entries are still stored, the new one is not.
        query.exec(QStringLiteral("ROLLBACK"));
        return s;
    }
    for (const ClipboardItemPtr &old : replaced) {
        if (old && old->storeRowId() > 0)
            noteDeleted(old);
    }
    if (insertNew)
        noteInserted(item, rowId);
    return Status();
}

Status SqliteModelContext::removeAll()
{
    flush();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(QStringLiteral("DELETE FROM ClipboardItem")))
        return Status::failure(SqliteHistoryRow::failed(QStringLiteral("could not delete the entries"), query.lastError()));
    m_live.clear();
    // Until a checkpoint the deleted entries are still readable in the -wal file, and
    // the overwritten pages are not yet in the database file.
    if (!query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")))
        diagnostics::line(SqliteHistoryRow::failed(QStringLiteral("SqliteModelContext: could not checkpoint the cleared store"), query.lastError()));
    else if (query.next() && query.value(0).toInt() != 0)
        diagnostics::line(QStringLiteral("SqliteModelContext: the cleared store could not be checkpointed while it is read"));
    return Status();
}

void SqliteModelContext::storeNew(const QList<ClipboardItemPtr> &replaced, const ClipboardItemPtr &item,
                                  StoreDone done)
{
    if (!item) {
        done(Status::failure(QStringLiteral("no entry to insert")));
        return;
    }
    // A replaced entry still being inserted has no row to name yet.
    const bool replacesOneBeingWritten = std::any_of(replaced.cbegin(), replaced.cend(), [this](const ClipboardItemPtr &old) {
        return old && m_writing.contains(old.get());
    });
    if (replacesOneBeingWritten)
        flush();

    SqliteStoreWriter::Job job;
    QList<ClipboardItemPtr> deleted;
    for (const ClipboardItemPtr &old : replaced) {
        if (old && old->storeRowId() > 0) {
            job.deletes.append({old->storeRowId(), old->id().toString(QUuid::WithoutBraces)});
            deleted.append(old);
        }
    }
    const bool insertNew = !isStored(item) && !m_writing.contains(item.get());
    if (insertNew) {
        job.insert = SqliteHistoryRow::of(*item);
        m_writing.insert(item.get());
    }
    // The store's own records follow the outcome at once; the caller hears of it on a later turn.
    m_writer->enqueue(std::move(job), [this, deleted, item, insertNew, done](const SqliteStoreWriter::Outcome &outcome) {
        if (insertNew)
            m_writing.remove(item.get());
        if (outcome.status) {
            for (const ClipboardItemPtr &old : deleted)
                noteDeleted(old);
            if (insertNew)
                noteInserted(item, outcome.rowId);
        }
        QMetaObject::invokeMethod(m_writer.get(), [done, status = outcome.status] { done(status); }, Qt::QueuedConnection);
    });
}

Status SqliteModelContext::save()
{
    // Every other change was committed by its own statement.
    flush();
    return Status();
}

Result<std::unique_ptr<ModelContext>> SqliteModelContext::openContext(const QString &path)
{
    Result<std::unique_ptr<SqliteModelContext>> opened = open(path);
    if (!opened)
        return Result<std::unique_ptr<ModelContext>>::failure(opened.error());
    return std::unique_ptr<ModelContext>(std::move(opened.value()));
}
