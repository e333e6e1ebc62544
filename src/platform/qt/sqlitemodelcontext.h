#pragma once

#include "platform/modelcontext.h"
#include "vocabulary/result.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <memory>

class QSqlQuery;
class SqliteStoreWriter;

// The history store in one SQLite file, through QtSql, used on the main thread.
// Every change is committed before the call returns (one autocommitted statement,
// or one transaction for a replacement), so it is on disk (in the WAL) and survives
// a crash of the process. The file and its
// -wal/-shm companions are readable by the owner only.
//
// New entries (storeNew) are written by a writer thread on a connection of its own,
// one transaction each, in order; every other call first waits for those writes,
// so it sees them, and the two connections never write at once. Closing the store
// waits for them too.
class SqliteModelContext : public ModelContext
{
public:
    static constexpr int schemaVersion = 1;

    // Creates the folder and an empty store when missing. Anything that keeps the
    // store from being read and written (not a database, a directory, a newer
    // schema, a damaged page, a file or folder that may not be written) is an error,
    // and the file and its journal are then left as they were.
    static Result<std::unique_ptr<SqliteModelContext>> open(const QString &path);
    // The same, in the form the context provider takes.
    static Result<std::unique_ptr<ModelContext>> openContext(const QString &path);

    ~SqliteModelContext() override;
    SqliteModelContext(const SqliteModelContext &) = delete;
    SqliteModelContext &operator=(const SqliteModelContext &) = delete;

    QString path() const { return m_path; }

    Result<ClipboardItemPtr> fetchByHashedData(const QString &hashedData) override;
    Result<ClipboardItemPtr> fetchById(const QUuid &id) override;
    Result<QList<ClipboardItemPtr>> fetchAll() override;

    Status insert(const ClipboardItemPtr &item) override;
    Status update(const ClipboardItemPtr &item) override;
    Status remove(const ClipboardItemPtr &item) override;
    // One transaction (BEGIN IMMEDIATE ... COMMIT), rolled back whole on any failure.
    Status replace(const QList<ClipboardItemPtr> &replaced, const ClipboardItemPtr &item) override;
    Status removeAll() override;
    void storeNew(const QList<ClipboardItemPtr> &replaced, const ClipboardItemPtr &item, StoreDone done) override;
    // Also waits for the writes storeNew has begun.
    Status save() override;

private:
    SqliteModelContext(QString connectionName, QString path);

    Result<QList<ClipboardItemPtr>> fetch(const QString &column, const QVariant &value, bool firstOnly);
    // The live object of the row, or a new one from the row; null for a row that cannot be read.
    ClipboardItemPtr materialise(const QSqlQuery &query);
    void forgetReleased();
    // The row statements alone; the caller keeps the live map once they are committed.
    bool isStored(const ClipboardItemPtr &item) const;
    Result<qint64> insertRow(const ClipboardItem &item);
    Status deleteRow(const ClipboardItem &item);
    void noteInserted(const ClipboardItemPtr &item, qint64 rowId);
    void noteDeleted(const ClipboardItemPtr &item);
    // Waits for the writer's jobs and takes in their outcomes.
    void flush();

    QString m_connectionName;
    QString m_path;
    // Entries alive in memory by row, so a fetch hands out the same object again.
    QHash<qint64, std::weak_ptr<ClipboardItem>> m_live;
    std::unique_ptr<SqliteStoreWriter> m_writer;
    QSet<const ClipboardItem *> m_writing; // entries the writer is inserting
};
