#include "onboarding/accessibilityview.h"
#include "support/onboardingfixture.h"
#include "ui/iconbutton.h"
#include "ui/symbolview.h"
#include "vocabulary/strings.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

AccessibilityView *page(const GettingStartedFixture &flow)
{
    return qobject_cast<AccessibilityView *>(flow.view->currentPage());
}

// The page's running polls: its own timers only (a video's player may keep timers of its own).
int activeTimers(const AccessibilityView *view)
{
    int active = 0;
    for (const QTimer *timer : view->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
        active += timer->isActive() ? 1 : 0;
    return active;
}

void spin()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

bool showsGranted(const AccessibilityView *view)
{
    return view->permissionsGranted() && view->checkmark()->isVisible() && !view->secondDescription()->isVisible()
        && !view->grantButton()->isEnabled();
}

bool showsNotGranted(const AccessibilityView *view)
{
    return !view->permissionsGranted() && !view->checkmark()->isVisible() && view->secondDescription()->isVisible()
        && view->grantButton()->isEnabled();
}

// Shows the tour on the Accessibility page, as the settings page's continue does.
void showAccessibility(GettingStartedFixture &flow)
{
    flow.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&flow.window));
    flow.view->setCurrentScreen(LaunchScreen::settings);
    qobject_cast<TutorialPage *>(flow.view->currentPage())->continueButton()->click();
    QVERIFY(page(flow));
}

// Back to the settings page and forward again.
void backAndForth(GettingStartedFixture &flow)
{
    page(flow)->previousButton()->click();
    QCOMPARE(flow.view->currentScreen(), LaunchScreen::settings);
    qobject_cast<TutorialPage *>(flow.view->currentPage())->continueButton()->click();
    QCOMPARE(flow.view->currentScreen(), LaunchScreen::accessibility);
}

} // namespace

class TestAccessibilityView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void firstShowingWaitsForThePress()
    {
        GettingStartedFixture flow;
        flow.access.setGranted(true);
        showAccessibility(flow);
        AccessibilityView *view = page(flow);
        QVERIFY(flow.view->isFirstAccessibilityAppearance());
        // Nothing checked yet, although the right is there: no poll, no probe.
        QVERIFY(showsNotGranted(view));
        QVERIFY(!view->isPolling());
        QCOMPARE(activeTimers(view), 0);
        spin();
        QCOMPARE(flow.access.probes(), 0);
        // Keeping their places: the checkmark and the second description only fade.
        QVERIFY(view->checkmark()->sizePolicy().retainSizeWhenHidden());
        QVERIFY(view->secondDescription()->sizePolicy().retainSizeWhenHidden());

        view->grantButton()->click();
        QCOMPARE(flow.access.requests(), 1); // the first request of the process is the platform's
        QCOMPARE(activeTimers(view), 1);
        QTRY_VERIFY(showsGranted(view));
        QVERIFY(flow.access.probes() > 0);
        // The poll goes on while the page is shown: a right taken away shows.
        flow.access.setGranted(false);
        QTRY_VERIFY(showsNotGranted(view));
        QCOMPARE(activeTimers(view), 1);
    }

    void aLaterShowingPollsAtOnce()
    {
        GettingStartedFixture flow;
        showAccessibility(flow);
        backAndForth(flow);
        QVERIFY(!flow.view->isFirstAccessibilityAppearance());
        AccessibilityView *view = page(flow);
        // A new page: nothing granted yet, but polling from the moment it is on screen.
        QVERIFY(showsNotGranted(view));
        QCOMPARE(activeTimers(view), 1);
        QTRY_VERIFY(showsGranted(view));
        QCOMPARE(flow.access.requests(), 0);
    }

    // Pressed before the returning page's first tick: a later request.
    void aPressRightAfterReturningShowsNoFalseAlert_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("right there") << true;
        QTest::newRow("no XTEST") << false;
    }
    void aPressRightAfterReturningShowsNoFalseAlert()
    {
        QFETCH(bool, granted);
        GettingStartedFixture flow;
        flow.access.setGranted(granted);
        showAccessibility(flow);
        page(flow)->grantButton()->click(); // the first request of the process
        spin();
        QCOMPARE(flow.access.requests(), 1);
        backAndForth(flow);
        AccessibilityView *view = page(flow);
        QVERIFY(view->grantButton()->isEnabled());

        view->grantButton()->click();
        QCOMPARE(activeTimers(view), 1); // restarted, still one
        spin();
        QCOMPARE(flow.access.requests(), 1);
        QCOMPARE(flow.alerts.shownAlerts().size(), granted ? 0 : 1);
        if (!granted)
            QCOMPARE(flow.alerts.shownAlerts().first().messageText, Strings::text("dialog_message"));
        QCOMPARE(activeTimers(view), 1);
    }

    void eachBuildHasItsOwnManager()
    {
        GettingStartedFixture flow;
        showAccessibility(flow);
        QPointer<PermissionsManager> first = page(flow)->permissionsManager();
        QCOMPARE(first->parent(), page(flow));
        backAndForth(flow);
        QVERIFY(page(flow)->permissionsManager() != first.data());
        QTRY_VERIFY(!first); // gone with its page, a queued alert with it
    }

    void leavingStopsTheProbes()
    {
        GettingStartedFixture flow;
        showAccessibility(flow);
        QPointer<AccessibilityView> view = page(flow);
        view->grantButton()->click();
        QTRY_VERIFY(flow.access.probes() >= 2);

        view->previousButton()->click();
        QVERIFY(!flow.view->isFirstAccessibilityAppearance());
        QVERIFY(view && !view->isPolling());
        const int probes = flow.access.probes();
        QTRY_VERIFY(!view);
        spin();
        QCOMPARE(flow.access.probes(), probes);
    }

    void continueFinishesInEitherStateAndStopsThePoll_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("not granted") << false;
    }
    void continueFinishesInEitherStateAndStopsThePoll()
    {
        QFETCH(bool, granted);
        GettingStartedFixture flow;
        flow.access.setGranted(granted);
        showAccessibility(flow);
        AccessibilityView *view = page(flow);
        view->grantButton()->click();
        QTRY_VERIFY(flow.access.probes() > 0);
        view->continueButton()->click();
        QCOMPARE(flow.host.calls.size(), 4);
        QVERIFY(!flow.window.isVisible());
        // Hiding the window takes the page off screen: its poll ends.
        QVERIFY(!view->isPolling());
        QCOMPARE(activeTimers(view), 0);
    }
};

QTEST_MAIN(TestAccessibilityView)
#include "tst_accessibilityview.moc"
