/*
 * Keeps the current change's items in memory. clearContents, writeItem and writeItems all replace
 * every item through publish, which bumps the change count and decides once whether the read
 * filter turns the change down. After that, readers still see every type, but a turned-down change
 * gives no bytes or text. The optional read hook runs before each read of bytes or text.
 */
#include "platform/inprocess/memorypasteboard.h"

#include <QStringDecoder>

qint64 MemoryPasteboard::changeCount() const
{
    // The counter is mutable, so a const read can still be counted.
    ++m_changeCountReads;
    return m_changeCount;
}

QStringList MemoryPasteboard::types()
{
    // Lists each type once, in first-seen order: items [A, B] and [B, C] give A, B, C.
    QStringList all;
    for (const ItemData &item : std::as_const(m_items)) {
        for (const Representation &r : item) {
            if (!all.contains(r.type))
                all.append(r.type);
        }
    }
    return all;
}

QStringList MemoryPasteboard::itemTypes(int item)
{
    QStringList list;
    if (item < 0 || item >= m_items.size())
        return list;
    for (const Representation &r : m_items.at(item))
        list.append(r.type);
    return list;
}

const Representation *MemoryPasteboard::find(int item, const QString &type) const
{
    // A turned-down change hides every representation here, while types and itemTypes still list
    // them.
    if (m_turnedDown || item < 0 || item >= m_items.size())
        return nullptr;
    for (const Representation &r : m_items.at(item)) {
        if (r.type == type)
            return &r;
    }
    return nullptr;
}

std::optional<QString> MemoryPasteboard::stringForType(int item, const QString &type)
{
    if (m_readHook)
        m_readHook();
    const Representation *r = find(item, type);
    // A representation without bytes gives no text, and neither does invalid UTF-8.
    if (!r || !r->bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(*r->bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QByteArray> MemoryPasteboard::dataForType(int item, const QString &type)
{
    if (m_readHook)
        m_readHook();
    const Representation *r = find(item, type);
    if (!r)
        return std::nullopt;
    // A found representation gives its bytes as stored, which may be none.
    return r->bytes;
}

void MemoryPasteboard::clearContents()
{
    // Clearing counts as a change of its own, with no items.
    publish({});
}

void MemoryPasteboard::writeItem(const ItemData &representations)
{
    publish({representations});
}

void MemoryPasteboard::writeItems(const QList<ItemData> &items)
{
    publish(items);
}

void MemoryPasteboard::publish(const QList<ItemData> &items)
{
    m_items = items;
    // Decided once per change, as a reader decides before it reads.
    m_turnedDown = m_readFilter && m_readFilter(types());
    ++m_changeCount;
    ++m_publications;
    emit changed();
}

Pasteboard &MemoryPasteboardRegistry::named(const QString &name)
{
    // A new name gets a null pointer from operator[], replaced here by a new board; later calls
    // return that same board.
    auto &board = m_boards[name];
    if (!board)
        board = std::make_shared<MemoryPasteboard>();
    return *board;
}
