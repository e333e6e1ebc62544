#include "app/windowmanagerforwarder.h"

#include "app/windowmanager.h"

void WindowManagerForwarder::hideAppWindow()
{
    if (m_manager)
        m_manager->hideAppWindow();
}

bool WindowManagerForwarder::isHistoryWindow(QWindow *window) const
{
    return m_manager && m_manager->isHistoryWindow(window);
}
