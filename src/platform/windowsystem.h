#pragma once

class QWindow;

// What the desktop does for the program's own windows beyond Qt's reach.
class WindowSystem
{
public:
    virtual ~WindowSystem() = default;

    // Keeps a window out of the taskbar and the pager. Desktops forget this
    // whenever a window is hidden, so it is asked for before every show (it
    // also works on a window already shown). The window must exist natively.
    virtual void skipTaskbar(QWindow *window) = 0;

    // Brings one of the program's windows to the front with the keyboard focus,
    // also while another application is active (after a global hot key or a
    // click in the tray), as the user's answer to that input.
    virtual void activate(QWindow *window) = 0;
};
