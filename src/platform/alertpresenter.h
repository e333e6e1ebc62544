#pragma once

#include <QString>
#include <QStringList>

// A modal alert with buttons. The answer is the platform's button response:
// 1000 for the first button, 1001 for the second, and so on. Escape or closing
// the alert answers as the last (cancel) button.
struct AlertSpec
{
    QString messageText;
    QString informativeText;
    QStringList buttons;
};

class AlertPresenter
{
public:
    static constexpr int firstButtonResponse = 1000;
    virtual ~AlertPresenter() = default;
    virtual int runModal(const AlertSpec &alert) = 0;
};
