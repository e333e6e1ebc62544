#pragma once

#include "platform/alertpresenter.h"

#include <QList>

// Shows nothing: records each alert and answers with the next scripted response,
// or with the cancel button once the script is used up.
class ScriptedAlertPresenter : public AlertPresenter
{
public:
    int runModal(const AlertSpec &alert) override;

    void scriptResponse(int response) { m_responses.append(response); }
    const QList<AlertSpec> &shownAlerts() const { return m_shown; }

private:
    QList<int> m_responses;
    QList<AlertSpec> m_shown;
};
