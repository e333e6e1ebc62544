#include "platform/memory/scriptedalertpresenter.h"

#include <algorithm>

int ScriptedAlertPresenter::runModal(const AlertSpec &alert)
{
    m_shown.append(alert);
    if (!m_responses.isEmpty())
        return m_responses.takeFirst();
    return firstButtonResponse + int(std::max<qsizetype>(alert.buttons.size() - 1, 0));
}
