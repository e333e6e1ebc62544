#pragma once

#include "platform/hotkeyregistrar.h"
#include "vocabulary/hotkeynames.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

class SettingsBackend;

// What every hot-key registrar keeps apart from the keyboard: the names, their
// recorded shortcuts (in the settings store, under the name, as
// "<key code>:<modifier mask in hex>", e.g. "9:0x120000", or the empty string for
// an explicit none), the enabled and suspended states and the key-up handlers
// with their context objects.
class HotKeyTable : public QObject
{
    Q_OBJECT
public:
    using Shortcut = HotKeyNames::Shortcut;
    using Change = HotKeyRegistrar::Change;
    using Blocked = HotKeyRegistrar::Blocked;

    struct Handler
    {
        QPointer<QObject> context;
        std::function<void()> run;
    };

    explicit HotKeyTable(SettingsBackend &store, QObject *parent = nullptr);

    // The names, in declaration order.
    static QStringList names();
    static Shortcut defaultShortcut(const QString &name);

    // The stored form of a shortcut, and back; none for text that is not a usable shortcut.
    static QString storedForm(Shortcut shortcut);
    static std::optional<Shortcut> fromStoredForm(const QVariant &stored);
    // A global shortcut must hold Command, Option or Control, except on a function key:
    // a plain letter (or Shift and a letter) taken from every program would stop the
    // user typing it. Key codes are those of the ANSI keyboard, below 128.
    static bool isUsable(Shortcut shortcut);

    // "Super+Ctrl+Alt+Shift+" and the key's label after it.
    static QString describeModifiers(uint32_t modifiers);
    static QString describe(Shortcut shortcut, const QString &keyLabel);

    std::optional<Shortcut> shortcut(const QString &name) const;
    // Whether the name may record the shortcut: usable, and no other name has it
    // now, enabled or not (enabling it later would put two actions on one key).
    // None is always allowed.
    Change check(const QString &name, std::optional<Shortcut> shortcut) const;
    // check, then record.
    Change setShortcut(const QString &name, std::optional<Shortcut> shortcut);
    QList<Blocked> reset(const QStringList &names);

    void addHandler(const QString &name, QObject *context, std::function<void()> handler);
    void setEnabled(const QString &name, bool enabled);
    bool isEnabled(const QString &name) const;
    void setSuspended(bool suspended);
    bool isSuspended() const { return m_suspended; }
    // Enabled, with at least one handler whose context is alive: live unless suspended.
    bool isWanted(const QString &name) const;
    // Wanted and not suspended.
    bool isLive(const QString &name) const;
    // The handlers of a live name whose context is alive; none for a name that is not live.
    QList<Handler> liveHandlers(const QString &name) const;

signals:
    // A shortcut, an enabled state or the set of live handlers changed.
    void changed();

private:
    struct Entry
    {
        QString name;
        Shortcut defaultShortcut;
        bool enabled = true;
        std::vector<Handler> handlers;
    };

    Entry &entry(const QString &name);
    const Entry &entry(const QString &name) const;
    void contextDestroyed(QObject *context);
    std::optional<QString> holderOf(Shortcut shortcut, const QString &except) const;

    SettingsBackend &m_store;
    std::vector<Entry> m_entries;
    bool m_suspended = false;
    // Names whose unreadable recorded value has been reported.
    mutable QSet<QString> m_reportedUnreadable;
};
