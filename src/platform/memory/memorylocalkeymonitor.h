#pragma once

#include "platform/keys/keyhandlerlist.h"
#include "platform/localkeymonitor.h"

// An in-process local key monitor: tests send it events as the platform would
// deliver them to a window, newest handler first, and learn whether one was swallowed.
class MemoryLocalKeyMonitor : public LocalKeyMonitor
{
public:
    std::unique_ptr<QObject> addLocalMonitorForEvents(Handler handler) override { return m_handlers.add(std::move(handler)); }

    // True when a handler swallowed the event (the window would not have seen it).
    bool send(const KeyEvent &event, QWindow *window = nullptr) { return m_handlers.dispatch(event, window); }

    qsizetype handlerCount() const { return m_handlers.size(); }

private:
    KeyHandlerList m_handlers;
};
