#pragma once

#include "platform/localkeymonitor.h"
#include "vocabulary/keycodes.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <memory>

// Stands in for the window manager's key handler until it exists: Escape hides
// the history window, Ctrl+comma opens the settings; both are swallowed, in every
// window of the program. It steps aside while a modal window (a dialog, an alert)
// is up, so Escape answers that, and while stepAside says so for the receiving
// window (a recording shortcut recorder: ShortcutRecorder::isRecordingIn).
class StandInWindowManagerKeys
{
public:
    using StepAside = std::function<bool(QWindow *window)>;

    StandInWindowManagerKeys(LocalKeyMonitor &monitor, QWidget *history, StepAside stepAside = {})
        : m_history(history)
        , m_stepAside(std::move(stepAside))
    {
        m_token = monitor.addLocalMonitorForEvents([this](const KeyEvent &event, QWindow *window) {
            return handle(event, window);
        });
    }

    int settingsOpened = 0;
    int hides = 0;

private:
    bool handle(const KeyEvent &event, QWindow *window)
    {
        if (event.type != KeyEvent::Type::keyDown)
            return false;
        const bool escape = event.keyCode == KeyCodes::escape && event.modifierFlags == 0;
        const bool settings = event.keyCode == KeyCodes::comma && event.modifierFlags == KeyEvent::commandFlag;
        if (!escape && !settings)
            return false;
        if (QGuiApplication::modalWindow() || (m_stepAside && m_stepAside(window)))
            return false;
        if (escape) {
            ++hides;
            if (m_history)
                m_history->hide();
        } else {
            ++settingsOpened;
        }
        return true;
    }

    QPointer<QWidget> m_history;
    StepAside m_stepAside;
    std::unique_ptr<QObject> m_token;
};
