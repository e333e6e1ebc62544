#pragma once

#include "platform/qt/sqlitehistoryrow.h"
#include "vocabulary/result.h"

#include <QList>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

class QThread;

// Writes new history rows on a thread and an SQLite connection of its own, so that
// the blob of a large copy never holds up the main thread. Jobs run one at a time,
// in the order given; each is one transaction. Their outcomes come back on the
// owner's thread, in the same order: on a later turn, or at once from finish().
class SqliteStoreWriter : public QObject
{
public:
    struct Job
    {
        QList<std::pair<qint64, QString>> deletes; // rowid and id of each row to delete
        std::optional<SqliteHistoryRow> insert;
    };
    struct Outcome
    {
        Status status;
        qint64 rowId = 0; // of the inserted row
    };
    using Done = std::function<void(const Outcome &)>;

    SqliteStoreWriter(const QString &connectionName, const QString &path);
    // Writes every job given before it returns; their outcomes are not reported.
    ~SqliteStoreWriter() override;

    void enqueue(Job job, Done done);
    // Waits for every job given so far and reports their outcomes before it returns.
    void finish();
    bool hasWork() const { return !m_waiting.empty(); }

private:
    void run();
    void deliver();

    const QString m_connectionName;
    const QString m_path;
    QThread *m_thread = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_queue;         // guarded by m_mutex
    std::deque<Outcome> m_finished;  // guarded by m_mutex
    bool m_working = false;          // guarded by m_mutex
    bool m_stopping = false;         // guarded by m_mutex
    std::deque<Done> m_waiting;      // owner's thread only: one per job not reported yet
};
