#pragma once

#include "platform/keys/tablehotkeyregistrar.h"

// A hot-key registrar without a keyboard: tests release a name's shortcut by hand.
// Recorded shortcuts go to the given settings store as with the real registrar;
// keys are named as on the US keyboard.
class MemoryHotKeyRegistrar : public TableHotKeyRegistrar
{
public:
    explicit MemoryHotKeyRegistrar(SettingsBackend &store);

    QString describe(Shortcut shortcut) const override;

    // A release of the name's shortcut: runs its handlers at once when the name is
    // live. Returns how many ran.
    int trigger(const QString &name);
    // A release of a key combination: runs the handlers of every live name whose
    // current shortcut it is. Returns how many ran.
    int trigger(Shortcut shortcut);
    // Whether the name holds a key combination (enabled, with a live handler, not
    // suspended, not recorded as none).
    bool isLive(const QString &name) const { return m_table.isLive(name) && m_table.shortcut(name); }
};
