#include "platform/x11/xtesteventpostingaccess.h"

#include "platform/alertpresenter.h"
#include "platform/x11/x11display.h"
#include "vocabulary/strings.h"

#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

XTestEventPostingAccess::XTestEventPostingAccess(QByteArray displayName, AlertPresenter &alerts, QObject *parent)
    : QObject(parent), m_displayName(std::move(displayName)), m_alerts(alerts)
{
}

XTestEventPostingAccess::Answer XTestEventPostingAccess::probe() const
{
    X11Display display(m_displayName);
    if (!display)
        return Answer::noDisplay;
    // Without the extension the version numbers are garbage; only the answer counts.
    int eventBase, errorBase, major, minor;
    return XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor) ? Answer::granted
                                                                                     : Answer::noExtension;
}

void XTestEventPostingAccess::request()
{
    QTimer::singleShot(0, this, [this] { showWhatIsMissing(); });
}

void XTestEventPostingAccess::showWhatIsMissing()
{
    const Answer answer = probe();
    if (answer == Answer::granted)
        return;
    AlertSpec alert;
    alert.messageText = Strings::text("event_access_message");
    alert.informativeText = Strings::text(answer == Answer::noDisplay ? "event_access_no_display_description"
                                                                      : "event_access_no_xtest_description");
    alert.buttons = {Strings::text("ok_button")};
    alert.cancelButton = 0;
    m_alerts.runModal(alert);
}
