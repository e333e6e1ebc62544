/*
 * Copies one ClipboardItem's stored fields into a row and writes that row to the ClipboardItem
 * table. of() takes the snapshot. bindFields binds the six columns after id, and its helpers turn
 * absent optionals and invalid dates into typed SQL NULLs. insert and remove run prepared
 * statements with positional binds. failed and exec turn a QSqlError into "what: text" for Status
 * and Result.
 */
#include "platform/qt/sqlitehistoryrow.h"

#include "platform/qt/itemdatacodec.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// QSQLITE binds a null QString as SQL NULL, so a present but empty value needs a non-null empty string.
QVariant optionalText(const std::optional<QString> &value)
{
    if (!value)
        return QVariant(QMetaType::fromType<QString>());
    return value->isNull() ? QVariant(QString(QLatin1StringView(""))) : QVariant(*value);
}

QVariant optionalUrl(const std::optional<QUrl> &value)
{
    if (!value)
        return QVariant(QMetaType::fromType<QString>());
    // Stored in encoded form as UTF-8 text. A present URL that encodes to nothing still becomes ""
    // through optionalText, not NULL.
    return optionalText(QString::fromUtf8(value->toEncoded()));
}

QVariant dateValue(const QDateTime &date)
{
    if (!date.isValid())
        return QVariant(QMetaType::fromType<qint64>());
    return QVariant(qint64(date.toMSecsSinceEpoch()));
}

} // namespace

SqliteHistoryRow SqliteHistoryRow::of(const ClipboardItem &item)
{
    SqliteHistoryRow row;
    row.m_id = item.id().toString(QUuid::WithoutBraces);
    // The bytes are shared, not copied.
    row.m_fields = {item.id(),
                    item.data(),
                    item.hashedData(),
                    item.sourceAppBundleIdentifier(),
                    item.sourceAppBundleURL(),
                    item.creationDate(),
                    item.timesPasted()};
    return row;
}

qint64 SqliteHistoryRow::byteCount() const
{
    qint64 count = 0;
    for (const Representation &representation : m_fields.data)
        count += representation.bytes ? representation.bytes->size() : 0;
    return count;
}

QString SqliteHistoryRow::failed(const QString &what, const QSqlError &error)
{
    // Prefers the driver's own text and falls back on the general one. For example, "could not
    // insert the entry" becomes "could not insert the entry: <driver text>".
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return what + QStringLiteral(": ") + text.trimmed();
}

Status SqliteHistoryRow::exec(QSqlQuery &query, const QString &statement, const QString &what)
{
    if (!query.exec(statement))
        return Status::failure(failed(what, query.lastError()));
    return Status();
}

void SqliteHistoryRow::bindFields(QSqlQuery &query) const
{
    // The order must match the columns after id in the INSERT below, and any other statement using
    // these binds must list them the same way.
    query.addBindValue(ItemDataCodec::encode(m_fields.data));
    query.addBindValue(m_fields.hashedData);
    query.addBindValue(optionalText(m_fields.sourceAppBundleIdentifier));
    query.addBindValue(optionalUrl(m_fields.sourceAppBundleURL));
    query.addBindValue(dateValue(m_fields.creationDate));
    query.addBindValue(m_fields.timesPasted);
}

Result<qint64> SqliteHistoryRow::insert(const QSqlDatabase &db) const
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "INSERT INTO ClipboardItem (id, data, hashedData, sourceAppBundleIdentifier, sourceAppBundleURL, "
        "creationDate, timesPasted) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(m_id);
    bindFields(query);
    if (!query.exec())
        return Result<qint64>::failure(failed(QStringLiteral("could not insert the entry"), query.lastError()));
    // lastInsertId is read as the new row's rowid.
    return query.lastInsertId().toLongLong();
}

Status SqliteHistoryRow::remove(const QSqlDatabase &db, qint64 rowId, const QString &id)
{
    QSqlQuery query(db);
    // A rowid whose id no longer matches deletes nothing, and the call still returns success.
    query.prepare(QStringLiteral("DELETE FROM ClipboardItem WHERE rowid = ? AND id = ?"));
    query.addBindValue(rowId);
    query.addBindValue(id);
    if (!query.exec())
        return Status::failure(failed(QStringLiteral("could not delete the entry"), query.lastError()));
    return Status();
}
