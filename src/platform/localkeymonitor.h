#pragma once

#include "vocabulary/keyevent.h"

#include <QObject>
#include <functional>
#include <memory>

class QWindow;

// Sees every key press and modifier change that reaches one of the program's
// windows, before the window does; events of other applications never arrive.
// Handlers run on the main thread, the one installed last first; a handler that
// returns true swallows the event, so neither the window nor older handlers see it.
// Implementations: QtLocalKeyMonitor (an application-wide event filter) and
// MemoryLocalKeyMonitor (tests feed it events).
class LocalKeyMonitor
{
public:
    // The window the event was sent to (null when there is none), so a handler can
    // limit itself to some windows.
    using Handler = std::function<bool(const KeyEvent &event, QWindow *window)>;

    virtual ~LocalKeyMonitor() = default;

    // Installs a handler. It stays installed as long as the returned token lives:
    // destroying the token removes it. A token that outlives the monitor removes nothing.
    virtual std::unique_ptr<QObject> addLocalMonitorForEvents(Handler handler) = 0;
};
