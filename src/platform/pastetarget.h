#pragma once

#include <QObject>
#include <functional>

// The application the user was working in, as the receiver of the paste keystroke.
class PasteTarget
{
public:
    virtual ~PasteTarget() = default;
    // Remembers the window active now as the one to give the focus back to.
    // The program's own windows never replace the record, so it is called both
    // before the program shows its window and when it hides it: a paste made
    // while another application is active goes to that one.
    virtual void recordActiveWindow() = 0;
    // Gives the focus back to the recorded window after the program's windows
    // went away, unless the user is already in another application's window.
    virtual void restoreFocus() = 0;
    // Gets the target ready for a synthetic keystroke (keyboard focus back on
    // it, the user's own modifier keys up) and then calls ready. Nothing is
    // called when context is destroyed first, when the target cannot be made
    // ready, or when a newer request replaces this one.
    virtual void whenReady(QObject *context, std::function<void()> ready) = 0;
};
