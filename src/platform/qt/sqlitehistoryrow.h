#pragma once

#include "vocabulary/clipboarditem.h"
#include "vocabulary/result.h"

#include <QString>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

// The stored fields of one entry, taken from it at one moment, and the statements
// that write them. The store's writer thread works on such a copy, never on the
// shared entry, which the main thread goes on changing.
class SqliteHistoryRow
{
public:
    static SqliteHistoryRow of(const ClipboardItem &item);

    QString id() const { return m_id; }
    // The bytes of its representations.
    qint64 byteCount() const;

    // Binds the six fields after the id, in column order.
    void bindFields(QSqlQuery &query) const;
    // The new row's rowid.
    Result<qint64> insert(const QSqlDatabase &db) const;
    // By row and id: a row number reused after a delete must not take another entry's changes.
    static Status remove(const QSqlDatabase &db, qint64 rowId, const QString &id);

    // "what: the database's own words", for a failed statement.
    static QString failed(const QString &what, const QSqlError &error);
    // Runs one statement; its failure is said as failed() says it.
    static Status exec(QSqlQuery &query, const QString &statement, const QString &what);

private:
    QString m_id;
    ClipboardItem::Stored m_fields;
};
