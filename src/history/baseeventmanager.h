#pragma once

#include "history/action.h"
#include "vocabulary/keyevent.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class LocalKeyMonitor;
class QWindow;

// Base of the objects that react to keys typed in the program's windows. It owns
// one handler of the local key monitor, reduces every event to a KeyAction and
// hands it to the subclass; an event the subclass reports handled is swallowed.
//
// The handler is pure virtual: a subclass without its own handler does not compile.
// A subclass installs the monitor at the end of its own constructor, once its
// fields are set, with installEventMonitor().
class BaseEventManager : public QObject
{
    Q_OBJECT
public:
    ~BaseEventManager() override;

    // True when the event was handled; it is then swallowed. `window` is the window
    // the event was sent to (null when there is none).
    virtual bool handleAction(KeyAction action, const KeyEvent &event, QWindow *window) = 0;

    // The monitor's handler: the event unchanged, or none when it was handled. A
    // manager that no longer exists lets every event through.
    static std::optional<KeyEvent> handleKeyEvent(const QPointer<BaseEventManager> &manager,
                                                  const KeyEvent &event, QWindow *window);

    bool hasEventMonitor() const { return m_eventMonitor != nullptr; }

protected:
    explicit BaseEventManager(LocalKeyMonitor &monitor, QObject *parent = nullptr);

    void installEventMonitor();
    void removeEventMonitor();

private:
    LocalKeyMonitor &m_monitor;
    std::unique_ptr<QObject> m_eventMonitor; // the installed handler's token
};
