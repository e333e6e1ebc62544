#include "platform/memory/memoryhotkeyregistrar.h"

MemoryHotKeyRegistrar::MemoryHotKeyRegistrar(SettingsBackend &store) : TableHotKeyRegistrar(store) {}

int MemoryHotKeyRegistrar::trigger(const QString &name)
{
    // Taken before running: a handler may change the table.
    const QList<HotKeyTable::Handler> handlers = m_table.liveHandlers(name);
    int ran = 0;
    for (const HotKeyTable::Handler &h : handlers) {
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
    int ran = 0;
    for (const QString &name : names)
        ran += trigger(name);
    return ran;
}
