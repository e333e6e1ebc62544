/*
 * Simulates key releases against the shared table. A name's release runs the handlers liveHandlers
 * returns and skips any whose context has died since. A shortcut's release first collects every
 * live name holding it, then triggers each by name.
 */
#include "platform/memory/memoryhotkeyregistrar.h"

#include "platform/keys/ansikeylabels.h"

MemoryHotKeyRegistrar::MemoryHotKeyRegistrar(SettingsBackend &store) : TableHotKeyRegistrar(store) {}

QString MemoryHotKeyRegistrar::describe(Shortcut shortcut) const
{
    return HotKeyTable::describe(shortcut, AnsiKeyLabels::label(shortcut.keyCode));
}

int MemoryHotKeyRegistrar::trigger(const QString &name)
{
    // A name recorded as none has no key to release.
    if (!m_table.shortcut(name))
        return 0;
    // Taken before running: a handler may change the table.
    const QList<HotKeyTable::Handler> handlers = m_table.liveHandlers(name);
    int ran = 0;
    for (const HotKeyTable::Handler &h : handlers) {
        // An earlier handler in this loop may have destroyed a later one's context.
        if (h.context.isNull())
            continue;
        h.run();
        ++ran;
    }
    return ran;
}

int MemoryHotKeyRegistrar::trigger(Shortcut shortcut)
{
    QStringList names;
    for (const QString &name : HotKeyTable::names()) {
        if (m_table.isLive(name) && m_table.shortcut(name) == shortcut)
            names.append(name);
    }
    // The names are all gathered before any handler runs, so a handler that changes a shortcut
    // cannot alter this release.
    int ran = 0;
    for (const QString &name : names)
        ran += trigger(name);
    return ran;
}
