#pragma once

#include <QUrl>

class AlertPresenter;
class Workspace;

// The alert shown when the history store cannot be opened (code ERR-001).
class DialogManager
{
public:
    DialogManager(AlertPresenter &presenter, Workspace &workspace);

    // Modal; returns when dismissed. The first button opens a mail to support.
    void showErrorAlert();

    // mailto:<support>?subject=<percent-encoded subject + " ERR-001">
    static QUrl supportMailUrl(const QString &supportAddress, const QString &subject);

private:
    AlertPresenter &m_presenter;
    Workspace &m_workspace;
};
