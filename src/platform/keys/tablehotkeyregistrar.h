#pragma once

#include "platform/hotkeyregistrar.h"
#include "platform/keys/hotkeytable.h"

// The bookkeeping half every registrar shares: names, recorded shortcuts,
// enabled state and handlers live in the table; subclasses deliver releases.
class TableHotKeyRegistrar : public HotKeyRegistrar
{
public:
    explicit TableHotKeyRegistrar(SettingsBackend &store) : m_table(store) {}

    Shortcut shortcut(const QString &name) const override { return m_table.shortcut(name); }
    Status setShortcut(const QString &name, Shortcut shortcut) override { return m_table.setShortcut(name, shortcut); }
    void reset(const QString &name) override { m_table.reset(name); }
    void onKeyUp(const QString &name, QObject *context, std::function<void()> handler) override
    {
        m_table.addHandler(name, context, std::move(handler));
    }
    void setEnabled(const QString &name, bool enabled) override { m_table.setEnabled(name, enabled); }
    bool isEnabled(const QString &name) const override { return m_table.isEnabled(name); }

protected:
    HotKeyTable m_table;
};
