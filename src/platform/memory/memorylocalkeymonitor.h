#pragma once

#include "platform/localkeymonitor.h"

#include <QObject>
#include <vector>

// An in-process local key monitor: tests send it events as the platform would
// deliver them to a window, newest handler first, and learn whether one was swallowed.
class MemoryLocalKeyMonitor : public QObject, public LocalKeyMonitor
{
    Q_OBJECT
public:
    using QObject::QObject;

    std::unique_ptr<QObject> addLocalMonitorForEvents(Handler handler) override;

    // True when a handler swallowed the event (the window would not have seen it).
    bool send(const KeyEvent &event, QWindow *window = nullptr);

    qsizetype handlerCount() const { return qsizetype(m_handlers.size()); }

private:
    struct Installed
    {
        quint64 id;
        Handler handler;
    };
    std::vector<Installed> m_handlers; // in installation order
    quint64 m_nextId = 1;
};
