#pragma once

#include "platform/eventpostingaccess.h"

#include <QByteArray>
#include <QObject>

class AlertPresenter;

// The right to post synthetic key events on X11: an X display whose server
// offers the XTEST extension. Nothing can grant it inside a session (XTEST is
// fixed when the server starts), so the request cannot ask for anything: on a
// later turn it tells the user what is missing, once, in a one-button alert.
class XTestEventPostingAccess : public QObject, public EventPostingAccess
{
    Q_OBJECT
public:
    enum class Answer { granted, noDisplay, noExtension };

    // An empty display name means there is no X11 display.
    XTestEventPostingAccess(QByteArray displayName, AlertPresenter &alerts, QObject *parent = nullptr);

    bool isGranted() override { return probe() == Answer::granted; }
    void request() override;

    Answer probe() const;

private:
    void showWhatIsMissing();

    QByteArray m_displayName;
    AlertPresenter &m_alerts;
};
