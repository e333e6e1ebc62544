#include "core/permissionsmanager.h"

#include "platform/alertpresenter.h"
#include "platform/eventpostingaccess.h"
#include "platform/workspace.h"
#include "vocabulary/strings.h"

#include <QTimer>

const QUrl PermissionsManager::accessibilitySettingsUrl(
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));

PermissionsManager::PermissionsManager(EventPostingAccess &access, AlertPresenter &alerts, Workspace &workspace,
                                       PermissionRequestState &state, QObject *parent)
    : QObject(parent), m_access(access), m_alerts(alerts), m_workspace(workspace), m_state(state)
{
}

bool PermissionsManager::isAccessibilityAllowed()
{
    return m_access.isGranted();
}

void PermissionsManager::requestPermission()
{
    if (m_state.isFirstPermissionRequest) {
        // Cleared before asking: whatever the platform shows may spin the event
        // loop, and a request made meanwhile is a later one.
        m_state.isFirstPermissionRequest = false;
        m_access.request();
        return;
    }
    QTimer::singleShot(0, this, [this] { showPermissionAlert(); });
}

void PermissionsManager::showPermissionAlert()
{
    // The alert says the right is missing. A request made while the right is
    // there (the Accessibility page's button, pressed again before its poll
    // ticked) must not claim that: probe first, as the first request's notice does.
    if (isAccessibilityAllowed())
        return;
    AlertSpec alert;
    alert.messageText = Strings::text("dialog_message");
    alert.informativeText = Strings::text("dialog_description");
    alert.buttons = {Strings::text("dialog_deny_button"), Strings::text("dialog_open_button")};
    // Escape or closing the alert must open nothing: it answers as the deny button.
    alert.cancelButton = 0;
    const int response = m_alerts.runModal(alert);
    if (response == AlertPresenter::firstButtonResponse + 1)
        m_workspace.openUrl(accessibilitySettingsUrl);
}
