#pragma once

#include "app/statusmenutarget.h"
#include "core/windowhiding.h"
#include "history/historywindowscope.h"

class WindowManager;

// The window manager's roles for the services built before it: the capture
// engine hides the windows for a paste, the history list asks which window a key
// was typed in, the status menu opens windows and quits. Until the manager
// exists there is no window to hide, open or ask about, and nothing to quit.
class WindowManagerForwarder : public WindowHiding, public HistoryWindowScope, public StatusMenuTarget
{
public:
    void setTarget(WindowManager *manager) { m_manager = manager; }

    void hideAppWindow() override;
    bool isHistoryWindow(QWindow *window) const override;
    void showAboutWindow() override;
    void toggleAppWindow() override;
    void showSettingsWindow(bool showAppearance) override;
    void quitApp() override;

private:
    WindowManager *m_manager = nullptr;
};
