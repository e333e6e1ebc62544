#pragma once

#include "platform/localkeymonitor.h"

#include <QObject>
#include <vector>

// The handlers of a local key monitor: offered each event newest first until
// one swallows it. A handler stays while its token lives.
class KeyHandlerList : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    std::unique_ptr<QObject> add(LocalKeyMonitor::Handler handler);
    // True when a handler swallowed the event.
    bool dispatch(const KeyEvent &event, QWindow *window);
    qsizetype size() const { return qsizetype(m_handlers.size()); }

private:
    struct Installed
    {
        quint64 id;
        LocalKeyMonitor::Handler handler;
    };
    std::vector<Installed> m_handlers; // in installation order
    quint64 m_nextId = 1;
};
