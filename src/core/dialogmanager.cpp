/*
 * Builds and runs the modal alert shown when the history store cannot be opened, and builds the
 * mailto link behind its first button. The texts come from the string table; the presenter runs
 * the alert and returns the pressed button, and only a first-button answer hands the link to the
 * workspace.
 */
#include "core/dialogmanager.h"

#include "platform/alertpresenter.h"
#include "platform/workspace.h"
#include "vocabulary/strings.h"

namespace {

const QString supportAddress = QStringLiteral("support@quobble.app");
const QString errorCode = QStringLiteral("ERR-001");

} // namespace

DialogManager::DialogManager(AlertPresenter &presenter, Workspace &workspace)
    : m_presenter(presenter)
    , m_workspace(workspace)
{
}

void DialogManager::showErrorAlert()
{
    AlertSpec alert;
    alert.messageText = Strings::text("error_alert_title");
    // The error code follows after a space so the user can quote it; the mail subject ends with
    // the same code.
    alert.informativeText = Strings::text("error_alert_message") + QLatin1Char(' ') + errorCode;
    alert.buttons = {Strings::text("error_alert_email_support_button"), Strings::text("cancel_string")};

    const QUrl mail = supportMailUrl(supportAddress, Strings::text("error_alert_email_subject"));
    if (m_presenter.runModal(alert) == AlertPresenter::firstButtonResponse)
        m_workspace.openUrl(mail);
}

QUrl DialogManager::supportMailUrl(const QString &supportAddress, const QString &subject)
{
    // Everything but the unreserved characters is encoded: an "&", "=", "+" or "#" in a
    // translated subject would otherwise end or change the parameter.
    const QByteArray encoded = QUrl::toPercentEncoding(subject + QLatin1Char(' ') + errorCode);
    // The address is percent-encoded except for its "@", and the whole link is parsed in strict
    // mode.
    return QUrl::fromEncoded("mailto:" + QUrl::toPercentEncoding(supportAddress, "@") + "?subject=" + encoded,
                             QUrl::StrictMode);
}
