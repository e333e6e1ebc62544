#pragma once

#include "platform/hotkeyregistrar.h"
#include "platform/keys/hotkeytable.h"

// The bookkeeping half every registrar shares: names, recorded shortcuts,
// enabled and suspended states and handlers live in the table; subclasses
// deliver releases and name the keys.
class TableHotKeyRegistrar : public HotKeyRegistrar
{
public:
    explicit TableHotKeyRegistrar(SettingsBackend &store) : m_table(store) {}

    std::optional<Shortcut> shortcut(const QString &name) const override { return m_table.shortcut(name); }
    Change setShortcut(const QString &name, std::optional<Shortcut> shortcut) override
    {
        return m_table.setShortcut(name, shortcut);
    }
    QList<Blocked> reset(const QStringList &names) override { return m_table.reset(names); }
    void onKeyUp(const QString &name, QObject *context, std::function<void()> handler) override
    {
        m_table.addHandler(name, context, std::move(handler));
    }
    void setEnabled(const QString &name, bool enabled) override { m_table.setEnabled(name, enabled); }
    bool isEnabled(const QString &name) const override { return m_table.isEnabled(name); }
    void setSuspended(bool suspended) override { m_table.setSuspended(suspended); }
    bool isSuspended() const override { return m_table.isSuspended(); }
    QString describeModifiers(uint32_t modifiers) const override { return HotKeyTable::describeModifiers(modifiers); }

protected:
    HotKeyTable m_table;
};
