#pragma once

#include "platform/windowsystem.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <functional>

// The program's windows on X11, through Qt's own connection.
//
// Out of the taskbar: the _NET_WM_STATE property before the window is mapped
// (Qt adds its own states to it when mapping), the EWMH request once it is.
//
// Activation from another application's window: the EWMH request as a pager
// would send it (source 2), stamped with the time of the input that asked for
// it. Qt's own idea of the time lags behind input that another connection
// received (the hot keys' grabs), so the newest of two is taken: the input
// events Qt's connection delivered, seen by a native event filter, and the
// external time given (the hot-key registrar's last release). Without a window
// manager the focus is set directly. Between the program's own windows Qt's
// activation serves.
//
// Not on X11 (offscreen, Wayland) Qt's activation is all there is.
class X11WindowSystem : public QObject, public QAbstractNativeEventFilter, public WindowSystem
{
    Q_OBJECT
public:
    using EventTime = std::function<unsigned long()>;

    explicit X11WindowSystem(EventTime externalEventTime = {}, QObject *parent = nullptr);
    ~X11WindowSystem() override;

    void skipTaskbar(QWindow *window) override;
    void activate(QWindow *window) override;

    // The X time to stamp an activation with now; 0 (CurrentTime) when no input was seen.
    unsigned long userTime() const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    // The later of two X times (they wrap around every 49 days); 0 is "none".
    static unsigned long later(unsigned long a, unsigned long b);

private:
    unsigned int atom(const char *name) const;
    bool hasWindowManager() const;

    void *m_connection = nullptr; // xcb_connection_t of Qt, when on X11
    unsigned int m_root = 0;
    int m_inputOpcode = -1; // XInput's major opcode: Qt reads the pointer through it
    EventTime m_externalEventTime;
    unsigned long m_lastInputTime = 0;
};
