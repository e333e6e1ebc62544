#pragma once

#include "platform/pasteboard.h"

#include <QHash>
#include <QList>
#include <functional>
#include <memory>

// An in-process pasteboard: deterministic and scriptable. Serves the unit
// tests and the private "ui-testing" pasteboard.
class MemoryPasteboard : public Pasteboard
{
public:
    qint64 changeCount() const override { return m_changeCount; }
    QStringList types() override;
    int itemCount() override { return int(m_items.size()); }
    QStringList itemTypes(int item) override;
    std::optional<QString> stringForType(int item, const QString &type) override;
    std::optional<QByteArray> dataForType(int item, const QString &type) override;
    void clearContents() override;
    void writeItem(const ItemData &representations) override;

    // Several items in one change, as another application might write them.
    void writeItems(const QList<ItemData> &items);

    // Called at every read of bytes or text (tests use it to change the board mid-read).
    void setReadHook(std::function<void()> hook) { m_readHook = std::move(hook); }

    // How many publications (changes) the board has seen.
    int publications() const { return m_publications; }

private:
    const Representation *find(int item, const QString &type) const;

    QList<ItemData> m_items;
    qint64 m_changeCount = 0;
    int m_publications = 0;
    std::function<void()> m_readHook;
};

// Named in-process pasteboards, one per name for the life of the registry.
class MemoryPasteboardRegistry : public PasteboardRegistry
{
public:
    Pasteboard &named(const QString &name) override;

private:
    QHash<QString, std::shared_ptr<MemoryPasteboard>> m_boards;
};
