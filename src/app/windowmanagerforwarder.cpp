/*
 * Forwards each window role to the window manager set by setTarget; while none is set, each call
 * does nothing.
 */
#include "app/windowmanagerforwarder.h"

#include "app/windowmanager.h"

void WindowManagerForwarder::hideAppWindow()
{
    if (m_manager)
        m_manager->hideAppWindow();
}

bool WindowManagerForwarder::isHistoryWindow(QWindow *window) const
{
    // Short-circuits on a null manager, so no window counts as the history window before
    // setTarget.
    return m_manager && m_manager->isHistoryWindow(window);
}

void WindowManagerForwarder::showAboutWindow()
{
    if (m_manager)
        m_manager->showAboutWindow();
}

void WindowManagerForwarder::toggleAppWindow()
{
    if (m_manager)
        m_manager->toggleAppWindow();
}

void WindowManagerForwarder::showSettingsWindow(bool showAppearance)
{
    if (m_manager)
        m_manager->showSettingsWindow(showAppearance);
}

void WindowManagerForwarder::quitApp()
{
    if (m_manager)
        m_manager->quitApp();
}
