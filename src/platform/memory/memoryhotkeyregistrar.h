#pragma once

#include "platform/hotkeyregistrar.h"
#include "platform/hotkeytable.h"

// A hot-key registrar without a keyboard: tests release a name's shortcut by hand.
// Recorded shortcuts go to the given settings store as with the real registrar.
class MemoryHotKeyRegistrar : public HotKeyRegistrar
{
public:
    explicit MemoryHotKeyRegistrar(SettingsBackend &store);

    Shortcut shortcut(const QString &name) const override;
    Status setShortcut(const QString &name, Shortcut shortcut) override;
    void reset(const QString &name) override;
    void onKeyUp(const QString &name, QObject *context, std::function<void()> handler) override;
    void setEnabled(const QString &name, bool enabled) override;
    bool isEnabled(const QString &name) const override;

    // A release of the name's shortcut: runs its handlers at once when the name is
    // enabled. Returns how many ran.
    int trigger(const QString &name);
    // A release of a key combination: runs the handlers of every enabled name whose
    // current shortcut it is. Returns how many ran.
    int trigger(Shortcut shortcut);
    // Whether the name holds its key combination (enabled, with a live handler).
    bool isLive(const QString &name) const { return m_table.isLive(name); }

private:
    HotKeyTable m_table;
};
