#pragma once

#include "vocabulary/hotkeynames.h"
#include "vocabulary/result.h"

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
// "<key code>:<modifier mask in hex>", e.g. "9:0x120000"), the enabled state and
// the key-up handlers with their context objects.
class HotKeyTable : public QObject
{
    Q_OBJECT
public:
    using Shortcut = HotKeyNames::Shortcut;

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

    Shortcut shortcut(const QString &name) const;
    Status setShortcut(const QString &name, Shortcut shortcut);
    void reset(const QString &name);

    void addHandler(const QString &name, QObject *context, std::function<void()> handler);
    void setEnabled(const QString &name, bool enabled);
    bool isEnabled(const QString &name) const;
    // Enabled, with at least one handler whose context is alive.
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

    SettingsBackend &m_store;
    std::vector<Entry> m_entries;
    // Names whose unreadable recorded value has been reported.
    mutable QSet<QString> m_reportedUnreadable;
};
