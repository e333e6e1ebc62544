#include "platform/qt/sqlitestorewriter.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

// The main connection made the file, its schema and its WAL journal; this one only
// takes the per-connection settings.
Status openConnection(QSqlDatabase &db, const QString &path)
{
    if (!db.open())
        return Status::failure(SqliteHistoryRow::failed(QStringLiteral("could not open %1").arg(path), db.lastError()));
    QSqlQuery query(db);
    if (Status s = SqliteHistoryRow::exec(query, QStringLiteral("PRAGMA synchronous=NORMAL"), QStringLiteral("could not set synchronous mode")); !s)
        return s;
    // The writer checkpoints after it has reported a commit (see run), not within it.
    if (Status s = SqliteHistoryRow::exec(query, QStringLiteral("PRAGMA wal_autocheckpoint=0"), QStringLiteral("could not set the checkpoints")); !s)
        return s;
    return SqliteHistoryRow::exec(query, QStringLiteral("PRAGMA secure_delete=ON"), QStringLiteral("could not turn on secure delete"));
}

// Copies the journal into the file. Passive: it never waits for the main connection
// (whose own automatic checkpoint gives way to this one); what it cannot copy now the
// next one does.
void checkpoint(QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}

SqliteStoreWriter::Outcome execute(QSqlDatabase &db, const SqliteStoreWriter::Job &job)
{
    QSqlQuery query(db);
    if (Status s = SqliteHistoryRow::exec(query, QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("could not start the write")); !s)
        return {s};
    SqliteStoreWriter::Outcome outcome;
    for (const auto &[rowId, id] : job.deletes) {
        outcome.status = SqliteHistoryRow::remove(db, rowId, id);
        if (!outcome.status)
            break;
    }
    if (outcome.status && job.insert) {
        const Result<qint64> inserted = job.insert->insert(db);
        if (inserted)
            outcome.rowId = inserted.value();
        else
            outcome.status = Status::failure(inserted.error());
    }
    if (outcome.status)
        outcome.status = SqliteHistoryRow::exec(query, QStringLiteral("COMMIT"), QStringLiteral("could not commit the write"));
    if (!outcome.status) {
        // Nothing of the job stays.
        query.exec(QStringLiteral("ROLLBACK"));
        outcome.rowId = 0;
    }
    return outcome;
}

} // namespace

SqliteStoreWriter::SqliteStoreWriter(const QString &connectionName, const QString &path)
    : m_connectionName(connectionName)
    , m_path(path)
{
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("store writer"));
    m_thread->start();
}

SqliteStoreWriter::~SqliteStoreWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread->wait();
    delete m_thread;
}

void SqliteStoreWriter::enqueue(Job job, Done done)
{
    m_waiting.push_back(std::move(done));
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void SqliteStoreWriter::finish()
{
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_queue.empty() && !m_working; });
    }
    deliver();
}

void SqliteStoreWriter::deliver()
{
    std::deque<Outcome> finished;
    {
        std::lock_guard lock(m_mutex);
        finished.swap(m_finished);
    }
    for (const Outcome &outcome : finished) {
        const Done done = std::move(m_waiting.front());
        m_waiting.pop_front();
        done(outcome);
    }
}

void SqliteStoreWriter::run()
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_path);
        constexpr qint64 checkpointBytes = 1000 * 4096; // SQLite's threshold: 1000 pages
        qint64 journalBytes = 0; // written since the last checkpoint, roughly
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
            if (m_queue.empty())
                break; // stopping, and every job is written
            Job job = std::move(m_queue.front());
            m_queue.pop_front();
            m_working = true;
            lock.unlock();

            Outcome outcome;
            if (!db.isOpen()) {
                outcome.status = openConnection(db, m_path);
                if (!outcome.status)
                    db.close(); // the next job tries again
            }
            if (outcome.status)
                outcome = execute(db, job);

            const bool written = outcome.status.ok();
            lock.lock();
            m_finished.push_back(std::move(outcome));
            m_working = false;
            lock.unlock();
            m_idle.notify_all();
            QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);

            // As SQLite would at a commit that takes the journal past its usual
            // threshold, but after the commit has been reported.
            if (written && job.insert)
                journalBytes += job.insert->byteCount();
            if (journalBytes > checkpointBytes) {
                checkpoint(db);
                journalBytes = 0;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}
