#pragma once

// Puts the program's windows away so that the application the user was
// working in is in front again (the window manager does it).
class WindowHiding
{
public:
    virtual ~WindowHiding() = default;
    virtual void hideAppWindow() = 0;
};
