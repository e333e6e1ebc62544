#pragma once

#include "platform/eventpostingaccess.h"

#include <QList>

// A scripted right: answers the queued answers in turn, then the standing
// answer; counts the platform requests made.
class MemoryEventPostingAccess : public EventPostingAccess
{
public:
    bool isGranted() override;
    void request() override { ++m_requests; }

    void setGranted(bool granted) { m_granted = granted; }
    void queueAnswers(const QList<bool> &answers) { m_answers.append(answers); }
    int probes() const { return m_probes; }
    int requests() const { return m_requests; }

private:
    bool m_granted = true;
    QList<bool> m_answers;
    int m_probes = 0;
    int m_requests = 0;
};
