#pragma once

typedef struct _XDisplay Display;

// While it lives, X protocol errors are recorded instead of reaching Xlib's
// default handler, which ends the process. Main thread only.
class X11ErrorTrap
{
public:
    explicit X11ErrorTrap(Display *display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap &) = delete;
    X11ErrorTrap &operator=(const X11ErrorTrap &) = delete;

    // Waits for the requests made so far; true when none of them failed.
    bool sync();

private:
    Display *m_display;
    void *m_previousHandler;
    int m_previousError;
};
