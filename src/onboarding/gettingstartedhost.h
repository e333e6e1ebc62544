#pragma once

// What the Getting Started flow asks of the application that hosts it: the
// container and its window manager. The flow ends in four steps, in this order,
// and quits through the container like every other way out.
class GettingStartedHost
{
public:
    virtual ~GettingStartedHost() = default;

    // Whether the container has entered its running state (services started).
    // The running state is entered at most once per process.
    virtual bool isRunning() const = 0;

    // Writes the setting firstLaunch as false; start() reads it.
    virtual void clearFirstLaunch() = 0;
    // Hides the Getting Started window (the window object stays).
    virtual void closeGettingStartedWindow() = 0;
    // The container's start: with firstLaunch false, its running branch.
    virtual void start() = 0;
    // Shows the history window, key and in front.
    virtual void showAppWindow() = 0;

    // Ends the program the normal way (the store is saved on the way out).
    virtual void quitApp() = 0;
};
