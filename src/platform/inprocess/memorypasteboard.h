#pragma once

#include "platform/pasteboard.h"

#include <QHash>
#include <QList>
#include <functional>
#include <memory>

// An in-process pasteboard: deterministic and scriptable. Serves the unit
// tests and the private "ui-testing" pasteboard. A change the read filter turns
// down offers its types without bytes, as the system pasteboard does.
class MemoryPasteboard : public Pasteboard
{
    Q_OBJECT
public:
    using Pasteboard::Pasteboard;

    qint64 changeCount() const override;
    QStringList types() override;
    int itemCount() override { return int(m_items.size()); }
    QStringList itemTypes(int item) override;
    std::optional<QString> stringForType(int item, const QString &type) override;
    std::optional<QByteArray> dataForType(int item, const QString &type) override;
    void clearContents() override;
    void writeItem(const ItemData &representations) override;
    void setReadFilter(ReadFilter filter) override { m_readFilter = std::move(filter); }

    // Several items in one change, as another application might write them.
    void writeItems(const QList<ItemData> &items);

    // Called at every read of bytes or text (tests use it to change the board mid-read).
    void setReadHook(std::function<void()> hook) { m_readHook = std::move(hook); }

    // The items of the current change as they were written, read filter or not.
    const QList<ItemData> &items() const { return m_items; }

    // How many publications (changes) the board has seen.
    int publications() const { return m_publications; }
    // How often the change count has been read (a poll reads it once).
    int changeCountReads() const { return m_changeCountReads; }

private:
    const Representation *find(int item, const QString &type) const;
    void publish(const QList<ItemData> &items);

    QList<ItemData> m_items;
    qint64 m_changeCount = 0;
    int m_publications = 0;
    mutable int m_changeCountReads = 0;
    bool m_turnedDown = false; // by the read filter
    ReadFilter m_readFilter;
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
