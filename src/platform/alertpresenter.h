#pragma once

#include <QString>
#include <QStringList>

// A modal alert with buttons. The answer is the platform's button response:
// 1000 for the first button, 1001 for the second, and so on. Escape or closing
// the alert answers as the cancel button (the last one unless the alert names another).
struct AlertSpec
{
    QString messageText;
    QString informativeText;
    QStringList buttons;
    // The button that Escape and closing the alert answer as; -1 for the last one.
    int cancelButton = -1;
};

class AlertPresenter
{
public:
    static constexpr int firstButtonResponse = 1000;
    virtual ~AlertPresenter() = default;
    virtual int runModal(const AlertSpec &alert) = 0;

    // Index of the button that Escape, closing and the default answer give.
    static int cancelIndex(const AlertSpec &alert)
    {
        const int count = int(alert.buttons.size());
        if (alert.cancelButton >= 0 && alert.cancelButton < count)
            return alert.cancelButton;
        return count > 0 ? count - 1 : 0;
    }
};
