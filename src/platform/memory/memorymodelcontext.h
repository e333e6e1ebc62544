#pragma once

#include "platform/modelcontext.h"

#include <functional>

// An in-process store: entries kept as the very objects inserted. Tests can
// make any operation fail through a hook.
class MemoryModelContext : public ModelContext
{
public:
    Result<ClipboardItemPtr> fetchByHashedData(const QString &hashedData) override;
    Result<ClipboardItemPtr> fetchById(const QUuid &id) override;
    Result<QList<ClipboardItemPtr>> fetchAll() override;
    Status insert(const ClipboardItemPtr &item) override;
    Status update(const ClipboardItemPtr &item) override;
    Status remove(const ClipboardItemPtr &item) override;
    // Fails as "remove" (when there is anything to remove) or as "insert" does, and then changes nothing.
    Status replace(const QList<ClipboardItemPtr> &replaced, const ClipboardItemPtr &item) override;
    Status removeAll() override;
    Status save() override;

    // Called with the operation's name ("fetchByHashedData", "fetchById", "fetchAll",
    // "insert", "update", "remove", "removeAll", "save"); a non-empty answer fails it.
    void setFailureHook(std::function<QString(const QString &operation)> hook) { m_failureHook = std::move(hook); }

    qsizetype count() const { return m_items.size(); }

private:
    QString failure(const QString &operation) const { return m_failureHook ? m_failureHook(operation) : QString(); }
    void store(const ClipboardItemPtr &item);
    void drop(const ClipboardItemPtr &item);

    QList<ClipboardItemPtr> m_items; // insertion order
    qint64 m_nextRowId = 1;
    std::function<QString(const QString &)> m_failureHook;
};
