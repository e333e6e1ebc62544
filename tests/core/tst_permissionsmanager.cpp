/*
 * Tests PermissionsManager, which probes and requests the right to post input events through an
 * event-posting access and, when the right is missing, shows an alert that can open a settings
 * URL. Memory fakes count probes and platform requests and record shown alerts and opened URLs. A
 * PermissionRequestState is shared by every manager that models one process. Only the first
 * request of that state goes to the platform's own prompt. Later requests show the program's alert
 * on a later event-loop turn, which spin() lets run.
 */
#include "core/permissionsmanager.h"
#include "vocabulary/strings.h"
#include "platform/memory/memoryeventpostingaccess.h"
#include "platform/memory/memoryworkspace.h"
#include "platform/memory/scriptedalertpresenter.h"

#include <QtTest>
#include <memory>

namespace {

// Answers every alert as Escape (or closing its window) would: with its cancel button.
class EscapingPresenter : public AlertPresenter
{
public:
    int runModal(const AlertSpec &alert) override
    {
        ++shown;
        // A negative cancelButton means none is set, so the last button is taken. For example,
        // with two buttons and no cancel set it returns firstButtonResponse + 1.
        const int cancel = alert.cancelButton >= 0 ? alert.cancelButton : int(alert.buttons.size()) - 1;
        return firstButtonResponse + cancel;
    }
    int shown = 0;
};

// Runs posted events, so an alert that a request deferred to a later turn is shown.
void spin()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class TestPermissionsManager : public QObject
{
    Q_OBJECT

private slots:
    void firstRequestOfAProcessIsThePlatformsOwn()
    {
        MemoryEventPostingAccess access;
        access.setGranted(false);
        ScriptedAlertPresenter alerts;
        MemoryWorkspace workspace;
        // One state shared by two managers models one process with two callers.
        PermissionRequestState process;
        PermissionsManager container(access, alerts, workspace, process);
        PermissionsManager page(access, alerts, workspace, process);

        // The first request of the state asks the platform and shows no alert of the program's
        // own.
        container.requestPermission();
        QCOMPARE(access.requests(), 1);
        spin();
        QCOMPARE(alerts.shownAlerts().size(), 0);

        // Later requests, whichever instance is asked, show the program's alert on a later turn.
        page.requestPermission();
        // The alert is deferred: nothing is shown until the event loop turns.
        QCOMPARE(alerts.shownAlerts().size(), 0);
        spin();
        QCOMPARE(alerts.shownAlerts().size(), 1);
        container.requestPermission();
        spin();
        QCOMPARE(alerts.shownAlerts().size(), 2);
        // Whichever manager is asked, the platform prompt was still requested only once.
        QCOMPARE(access.requests(), 1);

        // The state is the process's, not the class's: another process starts afresh.
        PermissionRequestState otherProcess;
        // A fresh state counts as a new process: its first request goes to the platform again and
        // shows no alert.
        PermissionsManager fresh(access, alerts, workspace, otherProcess);
        fresh.requestPermission();
        spin();
        QCOMPARE(access.requests(), 2);
        QCOMPARE(alerts.shownAlerts().size(), 2);
    }

    void alertTextsAndButtons()
    {
        MemoryEventPostingAccess access;
        access.setGranted(false);
        ScriptedAlertPresenter alerts;
        MemoryWorkspace workspace;
        PermissionRequestState state;
        PermissionsManager manager(access, alerts, workspace, state);
        manager.showPermissionAlert();

        QCOMPARE(alerts.shownAlerts().size(), 1);
        const AlertSpec &alert = alerts.shownAlerts().first();
        QCOMPARE(alert.messageText, Strings::text("dialog_message"));
        QCOMPARE(alert.informativeText, Strings::text("dialog_description"));
        // The buttons come in the order deny, then open, and alertResponses relies on that order.
        QCOMPARE(alert.buttons, (QStringList{Strings::text("dialog_deny_button"), Strings::text("dialog_open_button")}));
        // Every text is in the table (a missing key reads as the key itself).
        for (const char *key : {"dialog_message", "dialog_description", "dialog_deny_button", "dialog_open_button"})
            QVERIFY2(Strings::text(key) != QLatin1String(key), key);
        // Nothing in the texts promises a settings pane that Linux does not have.
        QVERIFY(!alert.informativeText.contains(QLatin1String("System Settings")));
        QVERIFY(alert.informativeText.contains(QLatin1String("XTEST")));
    }

    void alertResponses_data()
    {
        QTest::addColumn<int>("response");
        QTest::addColumn<bool>("opens");
        // The rows use literal responses. Only 1001 is expected to open the URL, and 1002 matches
        // no button and opens nothing.
        QTest::newRow("deny button") << 1000 << false;
        QTest::newRow("open button") << 1001 << true;
        QTest::newRow("unknown response") << 1002 << false;
    }

    void alertResponses()
    {
        QFETCH(int, response);
        QFETCH(bool, opens);
        MemoryEventPostingAccess access;
        access.setGranted(false);
        ScriptedAlertPresenter alerts;
        alerts.scriptResponse(response);
        MemoryWorkspace workspace;
        PermissionRequestState state;
        PermissionsManager manager(access, alerts, workspace, state);
        manager.showPermissionAlert();

        const QList<QUrl> expected = opens ? QList<QUrl>{PermissionsManager::accessibilitySettingsUrl} : QList<QUrl>{};
        QCOMPARE(workspace.openedUrls(), expected);
        // Pins the exact text of the settings URL.
        QCOMPARE(PermissionsManager::accessibilitySettingsUrl.toString(),
                 QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
    }

    void escapeOpensNothing()
    {
        MemoryEventPostingAccess access;
        access.setGranted(false);
        EscapingPresenter alerts;
        MemoryWorkspace workspace;
        PermissionRequestState state;
        // Marking the first request as done skips the platform prompt, so requestPermission goes
        // straight to the alert path.
        state.isFirstPermissionRequest = false;
        PermissionsManager manager(access, alerts, workspace, state);
        manager.requestPermission();
        spin();
        QCOMPARE(alerts.shown, 1);
        QCOMPARE(workspace.openedUrls(), QList<QUrl>{});
    }

    // The alert says the right is missing: never while the probe grants it (a
    // request can come after the right is back, e.g. a second press of the
    // Accessibility page's button before its poll has ticked).
    void alertOnlyWhileTheProbeRefuses_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::addColumn<int>("alerts");
        QTest::newRow("granted") << true << 0;
        QTest::newRow("refused") << false << 1;
    }
    void alertOnlyWhileTheProbeRefuses()
    {
        QFETCH(bool, granted);
        QFETCH(int, alerts);
        MemoryEventPostingAccess access;
        access.setGranted(granted);
        ScriptedAlertPresenter presenter;
        MemoryWorkspace workspace;
        PermissionRequestState state;
        state.isFirstPermissionRequest = false;
        PermissionsManager manager(access, presenter, workspace, state);
        manager.requestPermission();
        spin();
        QCOMPARE(presenter.shownAlerts().size(), alerts);
        // Either way the probe runs once and the platform is never asked.
        QCOMPARE(access.probes(), 1);
        QCOMPARE(access.requests(), 0);
    }

    void pendingAlertIsDroppedWithItsManager()
    {
        MemoryEventPostingAccess access;
        ScriptedAlertPresenter alerts;
        MemoryWorkspace workspace;
        PermissionRequestState state;
        state.isFirstPermissionRequest = false;
        auto manager = std::make_unique<PermissionsManager>(access, alerts, workspace, state);
        manager->requestPermission();
        // Destroying the manager before the deferred alert runs must drop that alert, so nothing
        // is shown afterwards.
        manager.reset();
        spin();
        QCOMPARE(alerts.shownAlerts().size(), 0);
    }

    void probeAsksEveryTime()
    {
        MemoryEventPostingAccess access;
        // The queued answers are used one per probe, so three calls see false, true, false.
        // Nothing is cached between calls.
        access.queueAnswers({false, true, false});
        ScriptedAlertPresenter alerts;
        MemoryWorkspace workspace;
        PermissionRequestState state;
        PermissionsManager manager(access, alerts, workspace, state);
        QCOMPARE(manager.isAccessibilityAllowed(), false);
        QCOMPARE(manager.isAccessibilityAllowed(), true);
        QCOMPARE(manager.isAccessibilityAllowed(), false);
        QCOMPARE(access.probes(), 3);
    }
};

QTEST_GUILESS_MAIN(TestPermissionsManager)
#include "tst_permissionsmanager.moc"
