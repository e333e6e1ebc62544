// The Getting Started window on a real X server with a window manager (icewm):
// the window manager's close, moving the frameless window by its background, the
// XTEST probe of the Accessibility page and the videos on screen.

#include "onboarding/accessibilityview.h"
#include "onboarding/tutorialpage.h"
#include "onboarding/videolooper.h"
#include "platform/x11/xtesteventpostingaccess.h"
#include "support/onboardingfixture.h"
#include "support/xvfbsession.h"
#include "ui/symbolview.h"

#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QWindow>
#include <QtTest>

namespace {

QString windowId(const QWidget &window)
{
    return QString::number(window.winId());
}

// Shows the window and waits until the window manager has made it the active one
// (a loaded machine can keep the window manager busy for seconds).
void showActive(QWidget &window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 20000));
    QCOMPARE(XvfbSession::run({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                               windowId(window)})
                 .exitCode,
             0);
    QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), 20000);
}

// icewm closes the active window on Alt+F4 by asking it (WM_DELETE_WINDOW).
void closeByWindowManager()
{
    QCOMPARE(XvfbSession::run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("alt+F4")}).exitCode, 0);
}

} // namespace

class TestGettingStartedX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void windowManagerCloseQuitsBeforeTheFinish()
    {
        GettingStartedFixture flow;
        showActive(flow.window);
        closeByWindowManager();
        QTRY_COMPARE(flow.host.calls, QStringList{QStringLiteral("quitApp")});
        QVERIFY(!flow.window.isVisible());
        QVERIFY(!flow.backend.value(SettingsKeys::firstLaunch.key()).has_value());
    }

    void windowManagerCloseOnlyHidesAfterTheFinish()
    {
        GettingStartedFixture flow;
        flow.window.show();
        flow.view->finishGettingStarted();
        const QStringList finished = flow.host.calls;
        showActive(flow.window);
        closeByWindowManager();
        QTRY_VERIFY(!flow.window.isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(flow.host.calls, finished);
    }

    void backgroundMovesTheFramelessWindow()
    {
        GettingStartedFixture flow;
        flow.view->setCurrentScreen(LaunchScreen::formatting);
        showActive(flow.window);
        const QPoint before = flow.window.pos();
        // An empty spot of the page, between the video and the buttons.
        const QPoint grip = flow.window.mapToGlobal(QPoint(60, 540));
        const auto xdotool = [](QStringList arguments) {
            arguments.prepend(QStringLiteral("xdotool"));
            return XvfbSession::run(arguments).exitCode;
        };
        QCOMPARE(xdotool({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y())}), 0);
        QCOMPARE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}), 0);
        QCOMPARE(xdotool({QStringLiteral("mousemove"), QString::number(grip.x() + 120), QString::number(grip.y() + 40)}),
                 0);
        QCOMPARE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}), 0);
        QTRY_VERIFY(flow.window.pos() != before);
        QVERIFY(flow.host.calls.isEmpty());
    }

    // The server has XTEST: the check finds it, and nothing is shown.
    void checkFindsXtest()
    {
        ScriptedAlertPresenter notices;
        XTestEventPostingAccess xtest(qgetenv("DISPLAY"), notices);
        GettingStartedFixture flow({.resourceFolders = {}, .appIconName = QString(ResourceNames::AppIcon),
                                    .messageBoxes = false, .eventPostingAccess = &xtest});
        flow.view->setCurrentScreen(LaunchScreen::accessibility);
        showActive(flow.window);
        auto *page = qobject_cast<AccessibilityView *>(flow.view->currentPage());
        QVERIFY(!page->permissionsGranted());
        page->grantButton()->click();
        QTRY_VERIFY(page->permissionsGranted());
        QVERIFY(page->checkmark()->isVisible());
        QVERIFY(!page->grantButton()->isEnabled());
        QVERIFY(notices.shownAlerts().isEmpty());
        QVERIFY(flow.alerts.shownAlerts().isEmpty());
    }

    // The video draws in a native window: only the screen shows it (a widget grab would not).
    void videoIsOnScreen()
    {
        FixtureVideos videos;
        GettingStartedFixture flow({.resourceFolders = {videos.path()}});
        flow.view->setCurrentScreen(LaunchScreen::paste);
        showActive(flow.window);
        VideoLooper *looper = qobject_cast<TutorialPage *>(flow.view->currentPage())->video();
        QVERIFY(looper && looper->videoWidget());
        int frames = 0;
        QObject::connect(looper->videoWidget()->videoSink(), &QVideoSink::videoFrameChanged, looper,
                         [&frames](const QVideoFrame &frame) { frames += frame.isValid() ? 1 : 0; });
        // Generous: a first start of GStreamer may scan its plug-ins.
        QTRY_VERIFY_WITH_TIMEOUT(frames >= 10, 60000);

        const QRect area(looper->videoWidget()->mapToGlobal(QPoint(0, 0)), looper->videoWidget()->size());
        QSet<QRgb> colours;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QImage shot = flow.window.screen()
                                        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                        .toImage();
                colours.clear();
                for (int y = 0; y < shot.height(); y += 16) {
                    for (int x = 0; x < shot.width(); x += 16)
                        colours.insert(shot.pixel(x, y));
                }
                // The test pattern's bars: many colours, not a black or empty rectangle.
                return colours.size() >= 6;
            }(),
            10000);
    }
};

QUOBBLE_X11_TEST_MAIN(TestGettingStartedX11)
#include "tst_gettingstarted_x11.moc"
