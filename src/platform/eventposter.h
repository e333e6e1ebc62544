#pragma once

#include <QtGlobal>

// A synthetic keyboard event: a virtual key code (ANSI position) and the
// modifier flags it carries (0x100000 Command, 0x80000 Option, 0x40000
// Control, 0x20000 Shift, with the device bits of the left/right keys).
struct KeyboardEvent
{
    quint16 keyCode = 0;
    bool keyDown = true;
    quint64 flags = 0;

    friend bool operator==(const KeyboardEvent &, const KeyboardEvent &) = default;
};

// Posts synthetic keyboard events to the application that has the keyboard focus.
class EventPoster
{
public:
    virtual ~EventPoster() = default;
    virtual void post(const KeyboardEvent &event) = 0;
};
