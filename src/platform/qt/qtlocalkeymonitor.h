#pragma once

#include "platform/keys/keyhandlerlist.h"
#include "platform/localkeymonitor.h"

#include <QObject>
#include <optional>

class QKeyEvent;

// The local key monitor on Qt: one event filter on the application object.
// A filter there sees a key event once per object it travels through (window,
// focus widget, its parents); it acts only where the receiver is the window,
// translates the QKeyEvent into a KeyEvent there, and offers it to the handlers.
//
// Key codes come from the native scan code (the X key code), so a key means its
// position whatever the layout: Ctrl+1 is the digit 1 on a French keyboard too.
// Events without a scan code (synthesised ones) fall back on Qt's key.
// Ctrl is the Command flag. The two Alt keys are told apart by scan code, and the
// Option flag comes from the monitor's own record of which Alt keys are down,
// because Qt's modifier state cannot say it (it toggles Alt when both are used).
class QtLocalKeyMonitor : public QObject, public LocalKeyMonitor
{
    Q_OBJECT
public:
    explicit QtLocalKeyMonitor(QObject *parent = nullptr);
    ~QtLocalKeyMonitor() override;

    std::unique_ptr<QObject> addLocalMonitorForEvents(Handler handler) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // None for events the program's key vocabulary has no place for (key releases
    // other than those of modifier keys). Keeps the Alt record up to date.
    std::optional<KeyEvent> translate(const QKeyEvent &event);

    KeyHandlerList m_handlers;
    bool m_filterInstalled = false;
    bool m_leftAltDown = false;
    bool m_rightAltDown = false;
};
