#pragma once

#include "platform/keys/tablehotkeyregistrar.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;
class X11Display;
typedef union _XEvent XEvent;

// Global shortcuts as passive key grabs on the root window of the X display.
//
// It keeps a connection of its own, read through a socket notifier, rather than
// sharing Qt's: the per-client XKB flag for detectable auto-repeat and the errors
// of failed grabs stay away from Qt's key handling, and the connection receives
// keymap changes itself (Qt consumes them on its own connection).
//
// Each live name's shortcut becomes a key combination: the key's position (the
// same table as the local key monitor) and the X modifiers, Command being Super.
// A combination is grabbed with every NumLock/CapsLock variant or not at all; two
// names on one combination (a hand-edited settings file) share one grab. A
// recording for a wanted name is refused while another program holds its
// combination, rather than stored to silently never fire. A press arms the combination, its
// release runs the handlers (queued on their context objects); repeated presses
// while armed are auto-repeat. Grabs are brought up to date one event-loop turn
// after any change, and after every keymap change, touching only what differs.
//
// Without an X11 display (offscreen) it says so once and grabs nothing.
class X11HotKeyRegistrar : public QObject, public TableHotKeyRegistrar
{
    Q_OBJECT
public:
    explicit X11HotKeyRegistrar(SettingsBackend &store, QObject *parent = nullptr);
    ~X11HotKeyRegistrar() override;

    Change setShortcut(const QString &name, std::optional<Shortcut> shortcut) override;
    // Releases (or takes back) the grabs before returning, so no grab survives
    // the start of a recording.
    void setSuspended(bool suspended) override;
    QString describe(Shortcut shortcut) const override;

    // Whether the program runs on an X11 display whose keys can be grabbed.
    bool isAvailable() const { return m_display != nullptr; }

    // The X time of the latest release of a grabbed key (0 before any): what a
    // window brought up by the shortcut is activated with. Qt never sees these
    // keys, so its own idea of the time lags behind.
    unsigned long lastKeyReleaseTime() const { return m_lastKeyReleaseTime; }
    // Whether a grabbed shortcut is pressed and not yet released: its grab holds
    // the keyboard meanwhile, which the program's windows see as losing the focus.
    bool isKeyHeld() const { return !m_armed.isEmpty(); }

private:
    struct Combination
    {
        int keycode = 0;
        unsigned mask = 0; // X modifier bits, without the lock modifiers
        auto operator<=>(const Combination &) const = default;
    };
    struct Grab
    {
        QList<unsigned> variants; // lock modifiers added to the mask, one grab each
        QStringList names;
    };

    void scheduleSync();
    void sync();
    void readModifierMap();
    std::optional<Combination> combination(Shortcut shortcut) const;
    QList<unsigned> lockVariants() const;
    bool grab(const Combination &combination, const QList<unsigned> &variants, int *errorCode);
    void ungrab(const Combination &combination, const QList<unsigned> &variants);
    bool heldElsewhere(Shortcut shortcut);
    QString keyLabel(int keycode) const;
    void report(const QString &name, const QString &line);

    void readEvents();
    void handle(XEvent &event);
    void press(int keycode, unsigned state);
    void release(int keycode);

    std::unique_ptr<X11Display> m_display;
    QSocketNotifier *m_notifier = nullptr;
    int m_xkbEventBase = -1;
    bool m_modifiersStale = true;
    unsigned m_superMask = 0;
    unsigned m_altMask = 0;
    unsigned m_numLockMask = 0;
    int m_minKeycode = 8;
    int m_maxKeycode = 255;
    std::map<Combination, Grab> m_grabs;
    QHash<int, unsigned> m_armed;       // keycode → mask of the pressed combination
    QHash<QString, QString> m_reported; // name → the last line printed about it
    bool m_syncQueued = false;
    unsigned long m_lastKeyReleaseTime = 0;
};
