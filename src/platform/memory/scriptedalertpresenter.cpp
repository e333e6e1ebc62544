/*
 * Records each alert, then answers the oldest scripted response, or the cancel button's response
 * once none remain.
 */
#include "platform/memory/scriptedalertpresenter.h"

int ScriptedAlertPresenter::runModal(const AlertSpec &alert)
{
    m_shown.append(alert);
    if (!m_responses.isEmpty())
        return m_responses.takeFirst();
    return firstButtonResponse + cancelIndex(alert);
}
