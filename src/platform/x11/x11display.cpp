/*
 * Wraps an Xlib display opened by name and closed with the object, plus static queries on the
 * display Qt runs on, made through Qt's X11 native interface and empty, null or 0 without a GUI
 * application on X11.
 */
#include "platform/x11/x11display.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdlib>

X11Display::X11Display(const QByteArray &name)
{
    if (!name.isEmpty())
        m_display = XOpenDisplay(name.constData());
}

X11Display::~X11Display()
{
    if (m_display)
        XCloseDisplay(m_display);
}

unsigned long X11Display::root() const
{
    return m_display ? DefaultRootWindow(m_display) : 0;
}

QByteArray X11Display::applicationDisplayName()
{
    if (!qGuiApp)
        return {};
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Offscreen answers with an interface whose connection is null.
    if (!x11 || !x11->connection() || !x11->display())
        return {};
    return QByteArray(DisplayString(x11->display()));
}

xcb_connection_t *X11Display::applicationConnection()
{
    if (!qGuiApp)
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

int X11Display::applicationScreenNumber()
{
    int screen = 0;
    char *host = nullptr;
    int display = 0;
    // A null name makes xcb_parse_display read DISPLAY; when that fails the screen falls back to
    // 0.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        screen = 0;
    std::free(host);
    return screen;
}
