#pragma once

#include "platform/keys/tablehotkeyregistrar.h"

// A hot-key registrar without a keyboard: tests release a name's shortcut by hand.
// Recorded shortcuts go to the given settings store as with the real registrar.
class MemoryHotKeyRegistrar : public TableHotKeyRegistrar
{
public:
    explicit MemoryHotKeyRegistrar(SettingsBackend &store);


    // A release of the name's shortcut: runs its handlers at once when the name is
    // enabled. Returns how many ran.
    int trigger(const QString &name);
    // A release of a key combination: runs the handlers of every enabled name whose
    // current shortcut it is. Returns how many ran.
    int trigger(Shortcut shortcut);
    // Whether the name holds its key combination (enabled, with a live handler).
    bool isLive(const QString &name) const { return m_table.isLive(name); }

};
