#include "platform/memory/memoryhotkeyregistrar.h"

MemoryHotKeyRegistrar::MemoryHotKeyRegistrar(SettingsBackend &store) : m_table(store) {}

HotKeyRegistrar::Shortcut MemoryHotKeyRegistrar::shortcut(const QString &name) const
{
    return m_table.shortcut(name);
}

Status MemoryHotKeyRegistrar::setShortcut(const QString &name, Shortcut shortcut)
{
    return m_table.setShortcut(name, shortcut);
}

void MemoryHotKeyRegistrar::reset(const QString &name)
{
    m_table.reset(name);
}

void MemoryHotKeyRegistrar::onKeyUp(const QString &name, QObject *context, std::function<void()> handler)
{
    m_table.addHandler(name, context, std::move(handler));
}

void MemoryHotKeyRegistrar::setEnabled(const QString &name, bool enabled)
{
    m_table.setEnabled(name, enabled);
}

bool MemoryHotKeyRegistrar::isEnabled(const QString &name) const
{
    return m_table.isEnabled(name);
}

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
