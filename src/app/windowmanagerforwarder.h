#pragma once

#include "core/windowhiding.h"
#include "history/historywindowscope.h"

class WindowManager;

// The window manager's roles for the services built before it: the capture
// engine hides the windows for a paste, the history list asks which window a key
// was typed in. Until the manager exists there is no window to hide or to ask about.
class WindowManagerForwarder : public WindowHiding, public HistoryWindowScope
{
public:
    void setTarget(WindowManager *manager) { m_manager = manager; }

    void hideAppWindow() override;
    bool isHistoryWindow(QWindow *window) const override;

private:
    WindowManager *m_manager = nullptr;
};
