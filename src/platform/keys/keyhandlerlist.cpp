/*
 * Keeps key handlers in installation order, each under its own sequence id, and offers an event to
 * them newest first until one swallows it. add returns a token whose destruction erases that id.
 * dispatch looks each id up again before calling it, so a handler removed mid-dispatch is skipped
 * and one added mid-dispatch waits for the next event.
 */
#include "platform/keys/keyhandlerlist.h"

#include <algorithm>

std::unique_ptr<QObject> KeyHandlerList::add(LocalKeyMonitor::Handler handler)
{
    const quint64 id = m_nextId++;
    m_handlers.push_back({id, std::move(handler)});
    auto token = std::make_unique<QObject>();
    // The connection has this list as its context, so a token destroyed after the list is gone
    // removes nothing.
    connect(token.get(), &QObject::destroyed, this, [this, id] {
        m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(),
                                        [id](const Installed &installed) { return installed.id == id; }),
                         m_handlers.end());
    });
    return token;
}

bool KeyHandlerList::dispatch(const KeyEvent &event, QWindow *window)
{
    // A handler may remove handlers (its own included) while it runs, so walk a copy of the ids.
    std::vector<quint64> order;
    order.reserve(m_handlers.size());
    for (auto it = m_handlers.rbegin(); it != m_handlers.rend(); ++it)
        order.push_back(it->id);
    for (quint64 id : order) {
        const auto found = std::find_if(m_handlers.cbegin(), m_handlers.cend(),
                                        [id](const Installed &installed) { return installed.id == id; });
        if (found == m_handlers.cend())
            continue;
        // Copied out so the function survives if running it erases its own entry.
        const LocalKeyMonitor::Handler handler = found->handler;
        if (handler(event, window))
            return true;
    }
    return false;
}
