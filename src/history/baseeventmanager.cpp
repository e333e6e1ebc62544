/*
 * Installs at most one handler on the local key monitor for this manager, removes it on
 * destruction, and routes each event through Action::action to the subclass's handleAction.
 */
#include "history/baseeventmanager.h"

#include "platform/localkeymonitor.h"

BaseEventManager::BaseEventManager(LocalKeyMonitor &monitor, QObject *parent)
    : QObject(parent)
    , m_monitor(monitor)
{
}

BaseEventManager::~BaseEventManager()
{
    removeEventMonitor();
}

void BaseEventManager::installEventMonitor()
{
    // A second install is ignored while a token is held; after removeEventMonitor, a new install
    // works again.
    if (m_eventMonitor)
        return;
    // Held weakly: the monitor may still hold the handler after the manager is gone.
    QPointer<BaseEventManager> self(this);
    m_eventMonitor = m_monitor.addLocalMonitorForEvents([self](const KeyEvent &event, QWindow *window) {
        // The handler returns true exactly when handleKeyEvent returned none, that is, when the
        // subclass handled the event.
        return !handleKeyEvent(self, event, window).has_value();
    });
}

void BaseEventManager::removeEventMonitor()
{
    // Dropping the token is what removes the handler, and the destructor relies on this.
    m_eventMonitor.reset();
}

std::optional<KeyEvent> BaseEventManager::handleKeyEvent(const QPointer<BaseEventManager> &manager,
                                                         const KeyEvent &event, QWindow *window)
{
    BaseEventManager *resolved = manager.data();
    if (!resolved)
        return event;
    if (resolved->handleAction(Action::action(event), event, window))
        return std::nullopt;
    return event;
}
