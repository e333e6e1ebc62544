#pragma once

#include "platform/eventposter.h"

#include <QList>
#include <functional>

// Posts nothing: records the events in order, and tells an observer of each.
class MemoryEventPoster : public EventPoster
{
public:
    void post(const KeyboardEvent &event) override;

    const QList<KeyboardEvent> &events() const { return m_events; }
    void setObserver(std::function<void(const KeyboardEvent &)> observer) { m_observer = std::move(observer); }

private:
    QList<KeyboardEvent> m_events;
    std::function<void(const KeyboardEvent &)> m_observer;
};
