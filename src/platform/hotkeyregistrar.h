#pragma once

#include "vocabulary/hotkeynames.h"
#include "vocabulary/result.h"

#include <QString>
#include <functional>

class QObject;

// Named global shortcuts (the names of HotKeyNames). Each name has the user's
// recorded shortcut, kept in the settings store under the name, or else its
// default. A name is live while it is enabled and has a handler whose context
// object still exists; only live names take their key combination from other
// programs. Handlers run on the main thread when the shortcut is released.
//
// Implementations: X11HotKeyRegistrar (key grabs on the X server) and
// MemoryHotKeyRegistrar (tests release a name by hand).
class HotKeyRegistrar
{
public:
    using Shortcut = HotKeyNames::Shortcut;

    virtual ~HotKeyRegistrar() = default;

    // The recorded shortcut of a name, or its default when none is recorded or the
    // recorded one cannot be read.
    virtual Shortcut shortcut(const QString &name) const = 0;
    // Records a shortcut for a name and takes it at once in place of the previous
    // one. Fails, recording nothing, for a shortcut that is not a usable global
    // shortcut (see HotKeyTable::isUsable).
    virtual Status setShortcut(const QString &name, Shortcut shortcut) = 0;
    // Forgets the recorded shortcut: the name uses its default again.
    virtual void reset(const QString &name) = 0;

    // Runs handler on every release of the name's shortcut while the name is
    // enabled. The handler is held only as long as context lives.
    virtual void onKeyUp(const QString &name, QObject *context, std::function<void()> handler) = 0;
    // Names start enabled. A disabled name gives its key combination back.
    virtual void setEnabled(const QString &name, bool enabled) = 0;
    virtual bool isEnabled(const QString &name) const = 0;
};
