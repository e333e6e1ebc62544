#pragma once

#include "core/permissionsmanaging.h"

#include <QObject>
#include <QUrl>

class AlertPresenter;
class EventPostingAccess;
class Workspace;

// Shared by every PermissionsManager of a process: the container owns the one
// instance and hands it to each manager it builds (tests make a fresh one).
struct PermissionRequestState
{
    // True at launch; cleared by the first request of the process, never set back.
    bool isFirstPermissionRequest = true;
};

// Whether the program may post synthetic key events, and asking for that right.
// The first request of a process is the platform's own; every later one shows
// the program's alert, which offers a page that explains how to get the right.
class PermissionsManager : public QObject, public PermissionsManaging
{
    Q_OBJECT
public:
    // What the alert's open button opens; the workspace shows its Linux help page in its place.
    static const QUrl accessibilitySettingsUrl;

    PermissionsManager(EventPostingAccess &access, AlertPresenter &alerts, Workspace &workspace,
                       PermissionRequestState &state, QObject *parent = nullptr);

    bool isAccessibilityAllowed() override;
    void requestPermission() override;
    // Shows nothing while the probe grants the right.
    void showPermissionAlert();

private:
    EventPostingAccess &m_access;
    AlertPresenter &m_alerts;
    Workspace &m_workspace;
    PermissionRequestState &m_state;
};
