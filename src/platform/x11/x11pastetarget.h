#pragma once

#include "platform/pastetarget.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <memory>

class X11Display;

// Gets the window the user was working in ready for the synthetic Ctrl+V:
// 1. gives the keyboard focus back to the window recorded before the program's
//    own window came up (the EWMH activation request when a window manager
//    runs, XSetInputFocus without one) and waits until it is active;
// 2. waits until the user has let go of the modifier keys still held from the
//    hot key: XTest cannot lift them, and Ctrl+V with Shift or Super held is
//    another shortcut. Lock and NumLock do not count.
// Both waits poll on a timer, so the event loop keeps serving the clipboard.
// A target that never becomes active gets the keystroke all the same (it goes
// to whichever window has the focus, as after a plain hide). Modifiers still
// held at the cap make the keystroke be dropped with one line: sent then, it
// would arrive as another shortcut. The entry stays on the clipboard.
// One request at a time: a newer paste replaces a keystroke still waiting,
// since the target reads the clipboard only when the keystroke arrives.
//
// The record is another application's live window only. The program's own
// windows (by id or _NET_WM_PID), docks and the desktop leave the earlier
// record in place, and so does a window that is gone or that the window
// manager does not list (icewm can start naming a destroyed one).
//
// Under XWayland a Wayland window with the focus reads as no active window (or
// as one long destroyed), and XTest keys reach X11 windows only. There, no
// live X11 window at the recording means no target: the paste leaves the entry
// on the clipboard and says once how to paste it, instead of bringing back an
// X11 window the user had left.
class X11PasteTarget : public QObject, public PasteTarget
{
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 10;
    static constexpr int activationTimeoutMs = 1000;
    static constexpr int modifierTimeoutMs = 2000;

    // An empty display name makes every request fail.
    explicit X11PasteTarget(QByteArray displayName, QObject *parent = nullptr);
    ~X11PasteTarget() override;

    // Remembers the window that is active now, to give the focus back to it
    // later (the window manager calls it before it shows the history window,
    // and again when it hides it).
    void recordActiveWindow() override;
    // Back to the recorded window when the active one is still the program's
    // own or none: never over a window the user has since chosen.
    void restoreFocus() override;
    // 0 forgets the window: the focus is then left where it is.
    void setPreviousWindow(unsigned long window) { m_previousWindow = window; }
    unsigned long previousWindow() const { return m_previousWindow; }

    void whenReady(QObject *context, std::function<void()> ready) override;

    bool isWaiting() const { return m_phase != Phase::idle; }
    // Whether the X server is XWayland (a Wayland session).
    bool isXWayland() const { return m_xwayland; }

private:
    enum class Phase { idle, activating, releasingModifiers };

    void poll();
    void enterPhase(Phase phase);
    void finish(bool ready);
    unsigned long activeWindow() const;
    bool activate(unsigned long window);

    QByteArray m_displayName;
    bool m_xwayland = false;
    bool m_toldHowToPaste = false;
    unsigned long m_previousWindow = 0;

    std::unique_ptr<X11Display> m_display;
    bool m_hasWindowManager = false;
    unsigned int m_heldModifiers = 0;
    Phase m_phase = Phase::idle;
    QElapsedTimer m_phaseClock;
    QTimer m_timer;
    QPointer<QObject> m_context;
    std::function<void()> m_ready;
};
