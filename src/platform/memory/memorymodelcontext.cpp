/*
 * Keeps entries as the inserted shared pointers, in insertion order, and asks the test's failure
 * hook about each public operation before touching anything. insert and replace add through store,
 * which ignores an object already held and otherwise gives it the next row id. remove and replace
 * delete through drop, which matches by id rather than by object. update and save change nothing
 * once the hook passes.
 */
#include "platform/memory/memorymodelcontext.h"

#include <algorithm>

Result<ClipboardItemPtr> MemoryModelContext::fetchByHashedData(const QString &hashedData)
{
    if (const QString error = failure(QStringLiteral("fetchByHashedData")); !error.isEmpty())
        return Result<ClipboardItemPtr>::failure(error);
    // The newest match, as the real store answers.
    for (auto it = m_items.crbegin(); it != m_items.crend(); ++it) {
        if ((*it)->hashedData() == hashedData)
            return *it;
    }
    return ClipboardItemPtr();
}

Result<ClipboardItemPtr> MemoryModelContext::fetchById(const QUuid &id)
{
    if (const QString error = failure(QStringLiteral("fetchById")); !error.isEmpty())
        return Result<ClipboardItemPtr>::failure(error);
    for (const ClipboardItemPtr &item : std::as_const(m_items)) {
        if (item->id() == id)
            return item;
    }
    return ClipboardItemPtr();
}

Result<QList<ClipboardItemPtr>> MemoryModelContext::fetchAll()
{
    if (const QString error = failure(QStringLiteral("fetchAll")); !error.isEmpty())
        return Result<QList<ClipboardItemPtr>>::failure(error);
    // Reversed before the stable sort so that ties on creation date keep later inserts first: A
    // then B inserted with one date come out B, A.
    QList<ClipboardItemPtr> all(m_items.crbegin(), m_items.crend());
    std::stable_sort(all.begin(), all.end(), [](const ClipboardItemPtr &a, const ClipboardItemPtr &b) {
        return a->creationDate() > b->creationDate();
    });
    return all;
}

Status MemoryModelContext::insert(const ClipboardItemPtr &item)
{
    if (const QString error = failure(QStringLiteral("insert")); !error.isEmpty())
        return Status::failure(error);
    store(item);
    return {};
}

void MemoryModelContext::store(const ClipboardItemPtr &item)
{
    // This is an identity check, so a repeated insert of the same object keeps its place and row
    // id, while a different object with the same id is added again.
    if (!m_items.contains(item)) {
        item->setStoreRowId(m_nextRowId++);
        m_items.append(item);
    }
}

Status MemoryModelContext::update(const ClipboardItemPtr &)
{
    if (const QString error = failure(QStringLiteral("update")); !error.isEmpty())
        return Status::failure(error);
    return {};
}

Status MemoryModelContext::remove(const ClipboardItemPtr &item)
{
    if (const QString error = failure(QStringLiteral("remove")); !error.isEmpty())
        return Status::failure(error);
    drop(item);
    return {};
}

void MemoryModelContext::drop(const ClipboardItemPtr &item)
{
    // Every stored entry with this id goes, whether or not it is the very object passed.
    m_items.removeIf([&](const ClipboardItemPtr &stored) { return stored->id() == item->id(); });
}

Status MemoryModelContext::replace(const QList<ClipboardItemPtr> &replaced, const ClipboardItemPtr &item)
{
    // Every check first: a failure leaves the store as it was.
    if (!replaced.isEmpty()) {
        if (const QString error = failure(QStringLiteral("remove")); !error.isEmpty())
            return Status::failure(error);
    }
    if (const QString error = failure(QStringLiteral("insert")); !error.isEmpty())
        return Status::failure(error);
    for (const ClipboardItemPtr &old : replaced)
        drop(old);
    store(item);
    return {};
}

Status MemoryModelContext::removeAll()
{
    if (const QString error = failure(QStringLiteral("removeAll")); !error.isEmpty())
        return Status::failure(error);
    m_items.clear();
    return {};
}

Status MemoryModelContext::save()
{
    if (const QString error = failure(QStringLiteral("save")); !error.isEmpty())
        return Status::failure(error);
    return {};
}
