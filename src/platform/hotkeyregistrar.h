#pragma once

#include "vocabulary/hotkeynames.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class QObject;

// Named global shortcuts (the names of HotKeyNames). Each name has the user's
// recorded shortcut, kept in the settings store under the name, or else its
// default; the user may also record none, which holds no key. A name is live
// while it is enabled, not suspended and has a handler whose context object
// still exists; only live names take their key combination from other programs.
// Handlers run on the main thread when the shortcut is released.
//
// Implementations: X11HotKeyRegistrar (key grabs on the X server) and
// MemoryHotKeyRegistrar (tests release a name by hand).
class HotKeyRegistrar
{
public:
    using Shortcut = HotKeyNames::Shortcut;

    // The answer to a recording.
    struct Change
    {
        enum class Outcome {
            taken,
            unusable,      // no Command, Option or Control, and not a function key
            heldByName,    // another name has this shortcut (enabled or not)
            heldElsewhere, // another program holds the key combination
        };
        Outcome outcome = Outcome::taken;
        QString holder;      // heldByName: the name that has it
        QString description; // for diagnostic lines and tests, not for the user

        bool ok() const { return outcome == Outcome::taken; }
        QString error() const { return ok() ? QString() : description; }
    };

    // A name a reset left as it was, and the name whose shortcut is its default.
    struct Blocked
    {
        QString name;
        QString holder;
        friend bool operator==(const Blocked &, const Blocked &) = default;
    };

    virtual ~HotKeyRegistrar() = default;

    // The recorded shortcut of a name; none when the user recorded none; its
    // default when nothing is recorded or the recorded value cannot be read.
    virtual std::optional<Shortcut> shortcut(const QString &name) const = 0;
    // Records a shortcut (or none) for a name and takes it at once in place of the
    // previous one. A refused shortcut records nothing and keeps the previous one.
    virtual Change setShortcut(const QString &name, std::optional<Shortcut> shortcut) = 0;
    // Puts the names back to their defaults in one step. A name whose default
    // another name outside the reset would still have keeps its current shortcut
    // and is returned; the rest are reset.
    virtual QList<Blocked> reset(const QStringList &names) = 0;

    // Runs handler on every release of the name's shortcut while the name is
    // enabled. The handler is held only as long as context lives.
    virtual void onKeyUp(const QString &name, QObject *context, std::function<void()> handler) = 0;
    // Names start enabled. A disabled name gives its key combination back.
    virtual void setEnabled(const QString &name, bool enabled) = 0;
    virtual bool isEnabled(const QString &name) const = 0;

    // While suspended (a shortcut recorder records) no name holds a key and no
    // handler runs; resuming takes back exactly what is wanted then. Both take
    // effect at once, and repeating either changes nothing.
    virtual void setSuspended(bool suspended) = 0;
    virtual bool isSuspended() const = 0;

    // How the user sees a shortcut on this keyboard, e.g. "Super+Shift+X"; and
    // the modifiers alone, as they lead such a text ("Super+Shift+").
    virtual QString describe(Shortcut shortcut) const = 0;
    virtual QString describeModifiers(uint32_t modifiers) const = 0;
};
