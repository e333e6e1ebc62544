#pragma once

#include <QByteArray>

typedef struct _XDisplay Display;
typedef struct xcb_connection_t xcb_connection_t;

// A connection of its own to an X display, open for one short task and closed
// with the object. Its own connection sees the current keymap: Qt's display
// never learns of a layout switch, because Qt owns its event queue.
class X11Display
{
public:
    // An empty name opens nothing.
    explicit X11Display(const QByteArray &name);
    ~X11Display();
    X11Display(const X11Display &) = delete;
    X11Display &operator=(const X11Display &) = delete;

    Display *get() const { return m_display; }
    explicit operator bool() const { return m_display != nullptr; }
    unsigned long root() const;

    // The display the application runs on; empty when Qt does not run on X11
    // (offscreen, native Wayland).
    static QByteArray applicationDisplayName();
    // Qt's own connection to the X server; null when Qt does not run on X11.
    static xcb_connection_t *applicationConnection();
    // The screen the application's display names (":0.1" is screen 1); 0 when it names none.
    static int applicationScreenNumber();

private:
    Display *m_display = nullptr;
};
