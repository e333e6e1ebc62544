// The Accessibility page on an X server started without XTEST: the check finds
// nothing, the first press brings the one-button notice, the next the alert.

#include "onboarding/accessibilityview.h"
#include "platform/x11/xtesteventpostingaccess.h"
#include "support/onboardingfixture.h"
#include "support/xvfbsession.h"
#include "vocabulary/strings.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

XvfbSession::Options serverWithoutXtest()
{
    XvfbSession::Options options;
    options.extraServerArguments = {QStringLiteral("-extension"), QStringLiteral("XTEST")};
    return options;
}

} // namespace

class TestAccessibilityNoXtestX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void firstPressTellsWhatIsMissingTheNextOffersHelp()
    {
        ScriptedAlertPresenter alerts;
        XTestEventPostingAccess xtest(qgetenv("DISPLAY"), alerts);
        QVERIFY(!xtest.isGranted());
        GettingStartedFixture flow({.resourceFolders = {}, .appIconName = QString(ResourceNames::AppIcon),
                                    .messageBoxes = false, .eventPostingAccess = &xtest});
        // One presenter for the notice and the alert, so their order shows.
        flow.view->setCurrentScreen(LaunchScreen::settings);
        flow.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flow.window));
        flow.view->setCurrentScreen(LaunchScreen::accessibility);
        auto *page = qobject_cast<AccessibilityView *>(flow.view->currentPage());
        QVERIFY(!page->isPolling());

        page->grantButton()->click();
        QTRY_COMPARE(alerts.shownAlerts().size(), 1);
        QCOMPARE(alerts.shownAlerts().at(0).messageText, Strings::text("event_access_message"));
        QCOMPARE(alerts.shownAlerts().at(0).informativeText, Strings::text("event_access_no_xtest_description"));
        QCOMPARE(flow.alerts.shownAlerts().size(), 0);

        // The poll runs and finds nothing: the page stays as it was.
        QSignalSpy ticks(page->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly), &QTimer::timeout);
        QTRY_VERIFY(ticks.size() >= 3);
        QVERIFY(!page->permissionsGranted());
        QVERIFY(page->grantButton()->isEnabled());
        QVERIFY(page->secondDescription()->isVisible());

        page->grantButton()->click();
        QTRY_COMPARE(flow.alerts.shownAlerts().size(), 1);
        QCOMPARE(flow.alerts.shownAlerts().at(0).messageText, Strings::text("dialog_message"));
        QCOMPARE(alerts.shownAlerts().size(), 1);
    }
};

QUOBBLE_X11_TEST_MAIN_WITH(TestAccessibilityNoXtestX11, serverWithoutXtest())
#include "tst_accessibilitynoxtest_x11.moc"
