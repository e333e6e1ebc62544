/*
 * Qt Test cases for the Getting Started tour, each building its own GettingStartedFixture, moving
 * the view to a LaunchScreen, clicking buttons or sending Escape, then checking the current
 * screen, the fixture host's list of calls and the firstLaunch setting. A data table fixes every
 * page's object name and where its left and right buttons lead, and another fixes the text format
 * of every label, built partly from TutorialPages::rows(). Finish tests check that the host sees
 * finishSteps exactly once and in order, and not at all in a running process. Exit tests cover the
 * quit button, closing the window and Escape routed through StandInWindowManager, which asks
 * handleEscape first. The last cases cover the shared login-item toggle, a missing app icon and
 * the chosen colour scheme.
 */
#include "history/baseeventmanager.h"
#include "onboarding/accessibilityview.h"
#include "onboarding/tutorialpage.h"
#include "onboarding/tutorialpages.h"
#include "onboarding/welcomeview.h"
#include "platform/qt/qtlocalkeymonitor.h"
#include "support/onboardingfixture.h"
#include "ui/iconbutton.h"
#include "ui/launchatlogintoggle.h"
#include "ui/palettes.h"
#include "ui/symbols.h"
#include "ui/symbolview.h"
#include "vocabulary/strings.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QWindow>
#include <QtTest>

// These declarations let LaunchScreen, an optional LaunchScreen and Qt::TextFormat travel through
// QTest::addColumn and QFETCH in the data-driven cases.
Q_DECLARE_METATYPE(LaunchScreen)
Q_DECLARE_METATYPE(std::optional<LaunchScreen>)
Q_DECLARE_METATYPE(Qt::TextFormat)

namespace {

// The window manager's Escape as the application will have it: it lets the key
// through while a modal window is up, offers it to Getting Started, and
// otherwise hides the history window (recorded here).
class StandInWindowManager : public BaseEventManager
{
public:
    // The tests expect installEventMonitor to route Escape presses on any window of the program to
    // handleAction, so the monitor must outlive this object.
    StandInWindowManager(LocalKeyMonitor &monitor, GettingStartedView &gettingStarted)
        : BaseEventManager(monitor), m_gettingStarted(gettingStarted)
    {
        installEventMonitor();
    }

    // A false return leaves the key to whoever gets it next. That is how an alert's Escape reaches
    // the message box and never counts as a hide.
    bool handleAction(KeyAction action, const KeyEvent &, QWindow *window) override
    {
        if (action != KeyAction::escape || QGuiApplication::modalWindow())
            return false;
        // If Getting Started takes the key (its own window before the finish), the hide is not
        // counted. escapeQuitsOnlyFromTheGettingStartedWindow relies on this when it expects the
        // count to stay at 1.
        if (m_gettingStarted.handleEscape(window))
            return true;
        ++hideAppWindowCalls;
        return true;
    }

    // This counts Escapes that fell through to the hide case. The tests compare it to 0 or 1.
    int hideAppWindowCalls = 0;

private:
    GettingStartedView &m_gettingStarted;
};

// The qobject_cast returns null on the welcome page, so this is only dereferenced while a tutorial
// page is current.
TutorialPage *tutorialPage(const GettingStartedFixture &flow)
{
    return qobject_cast<TutorialPage *>(flow.view->currentPage());
}

// The two buttons of a page's navigation row: previous (or quit) and continue (or start).
std::pair<IconButton *, IconButton *> navigation(const GettingStartedFixture &flow)
{
    // The welcome page is checked first because it is not a TutorialPage, and tutorialPage() would
    // return null for it.
    if (auto *welcome = qobject_cast<WelcomeView *>(flow.view->currentPage()))
        return {welcome->quitButton(), welcome->startButton()};
    return {tutorialPage(flow)->previousButton(), tutorialPage(flow)->continueButton()};
}

// This is the host call sequence a finish must produce. It is compared whole, so a missing, extra,
// repeated or reordered step fails.
const QStringList finishSteps{QStringLiteral("clearFirstLaunch"), QStringLiteral("closeGettingStartedWindow"),
                              QStringLiteral("start"), QStringLiteral("showAppWindow")};

} // namespace

class TestGettingStartedView : public QObject
{
    Q_OBJECT

private slots:
    // The style is fixed so that sizes and drawing do not depend on the desktop the tests run on.
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    // Each row gives a screen, the object name of its page, and the screens its left and right
    // buttons lead to. An empty previous means the left button is the welcome page's quit. An
    // empty next means the right button finishes the flow. For example, "paste" leads left to
    // startup and right to formatting.
    void pageTable_data()
    {
        QTest::addColumn<LaunchScreen>("screen");
        QTest::addColumn<QString>("viewName");
        QTest::addColumn<std::optional<LaunchScreen>>("previous");
        QTest::addColumn<std::optional<LaunchScreen>>("next"); // none: the flow ends
        using enum LaunchScreen;
        using Maybe = std::optional<LaunchScreen>;
        QTest::newRow("welcome") << welcome << "WelcomeView" << Maybe() << Maybe(startup);
        QTest::newRow("startup") << startup << "StartupView" << Maybe(welcome) << Maybe(paste);
        QTest::newRow("paste") << paste << "PasteView" << Maybe(startup) << Maybe(formatting);
        QTest::newRow("formatting") << formatting << "FormattingView" << Maybe(paste) << Maybe(search);
        QTest::newRow("search") << search << "SearchView" << Maybe(formatting) << Maybe(preview);
        QTest::newRow("preview") << preview << "PreviewTutorialView" << Maybe(search) << Maybe(settings);
        QTest::newRow("settings") << settings << "SettingsView" << Maybe(preview) << Maybe(accessibility);
        QTest::newRow("accessibility") << accessibility << "AccessibilityView" << Maybe(settings) << Maybe();
    }
    void pageTable()
    {
        QFETCH(LaunchScreen, screen);
        QFETCH(QString, viewName);
        QFETCH(std::optional<LaunchScreen>, previous);
        QFETCH(std::optional<LaunchScreen>, next);

        GettingStartedFixture flow;
        flow.window.show();
        flow.view->setCurrentScreen(screen);
        QCOMPARE(flow.view->currentPage()->objectName(), viewName);

        // The button on the left: previous, or the welcome page's quit.
        QPointer<QWidget> shown = flow.view->currentPage();
        // Only two IconButtons may exist on a page, so navigation() cannot pick some other icon
        // button.
        QCOMPARE(shown->findChildren<IconButton *>().size(), 2);
        navigation(flow).first->click();
        if (previous) {
            QCOMPARE(flow.view->currentScreen(), *previous);
            QVERIFY(flow.host.calls.isEmpty());
            // The page it left is retired: hidden now, deleted on a later turn.
            QVERIFY(shown && !shown->isVisible());
            // QTRY_VERIFY keeps running the event loop until the QPointer clears, which matches a
            // deletion scheduled for a later turn.
            QTRY_VERIFY(!shown);
        } else {
            QCOMPARE(flow.host.calls, QStringList{QStringLiteral("quitApp")});
            QCOMPARE(flow.view->currentScreen(), screen);
        }

        // The left click has already moved or quit the first fixture, so the right button is tried
        // from a fresh one at the same screen.
        GettingStartedFixture again;
        again.window.show();
        again.view->setCurrentScreen(screen);
        navigation(again).second->click();
        if (next) {
            QCOMPARE(again.view->currentScreen(), *next);
            QVERIFY(again.host.calls.isEmpty());
        } else {
            // On the last page, continue runs the finish, so the host must have seen exactly the
            // finish steps.
            QCOMPARE(again.host.calls, finishSteps);
        }
    }

    // The tutorial rows are only the middle of the tour. Welcome and accessibility have their own
    // views and are not in the list.
    void everyTutorialRowIsInTheTable()
    {
        QList<LaunchScreen> order;
        for (const TutorialPages::Row &row : TutorialPages::rows())
            order << row.screen;
        using enum LaunchScreen;
        QCOMPARE(order, (QList<LaunchScreen>{startup, paste, formatting, search, preview, settings}));
    }

    // Rows come from TutorialPages::rows(), so every description a row declares is checked: a
    // formatted one must be Markdown and any other plain. Each tutorial page's title label, named
    // "TitleText", must be plain. The row name is the description key.
    void labelFormats_data()
    {
        QTest::addColumn<LaunchScreen>("screen");
        QTest::addColumn<QString>("label");
        QTest::addColumn<Qt::TextFormat>("format");
        using enum LaunchScreen;
        const auto plain = Qt::PlainText;
        const auto markdown = Qt::MarkdownText;
        QTest::newRow("welcome message") << welcome << "welcome_message" << plain;
        QTest::newRow("welcome description") << welcome << "welcome_description" << markdown;
        for (const TutorialPages::Row &row : TutorialPages::rows()) {
            QTest::addRow("%s title", row.viewName) << row.screen << "TitleText" << plain;
            for (const TutorialPages::Description &description : row.descriptions)
                QTest::addRow("%s", description.key) << row.screen << QString::fromLatin1(description.key)
                                                     << (description.formatted ? markdown : plain);
        }
        QTest::newRow("accessibility title") << accessibility << "TitleText" << plain;
        QTest::newRow("accessibility_description_1") << accessibility << "accessibility_description_1" << plain;
        QTest::newRow("accessibility_description_2") << accessibility << "accessibility_description_2" << plain;
    }
    void labelFormats()
    {
        QFETCH(LaunchScreen, screen);
        QFETCH(QString, label);
        QFETCH(Qt::TextFormat, format);
        GettingStartedFixture flow;
        flow.view->setCurrentScreen(screen);
        // Labels are found by object name. The QVERIFY2 message names a label that is missing
        // instead of crashing on a null.
        auto *shown = flow.view->currentPage()->findChild<QLabel *>(label);
        QVERIFY2(shown, qPrintable(label));
        QCOMPARE(shown->textFormat(), format);
        QVERIFY(shown->wordWrap());
        // No label of any page is left to guess its format.
        for (const QLabel *any : flow.view->currentPage()->findChildren<QLabel *>())
            QVERIFY2(any->textFormat() != Qt::AutoText, qPrintable(any->objectName()));
    }

    // The paste page shows one text rendered and one as written.
    void formattedTextRendersItsEmphasis()
    {
        GettingStartedFixture flow;
        flow.window.show();
        flow.view->setCurrentScreen(LaunchScreen::paste);
        const QString source = Strings::text("paste_description_1");
        QVERIFY(source.contains(QLatin1String("**Return**")));

        auto *formatted = flow.view->currentPage()->findChild<QLabel *>(QStringLiteral("paste_description_1"));
        QCOMPARE(formatted->text(), source);
        const auto *document = formatted->findChild<QTextDocument *>();
        QVERIFY2(document, "a Markdown label lays its text out as a document");
        QVERIFY(!document->toPlainText().contains(QLatin1String("**")));
        QStringList bold;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().fontWeight() >= QFont::Bold)
                    bold << it.fragment().text();
            }
        }
        // The failure message joins the bold fragments with '|' so a wrong split can be seen.
        QVERIFY2(bold.contains(QStringLiteral("Return")), qPrintable(bold.join(u'|')));

        auto *verbatim = flow.view->currentPage()->findChild<QLabel *>(QStringLiteral("paste_description_2"));
        QCOMPARE(verbatim->textFormat(), Qt::PlainText);
        QCOMPARE(verbatim->text(), Strings::text("paste_description_2"));
    }

    // A text equal to its own key counts as missing from the string table. Every key the tour and
    // its pages use must resolve.
    void everyTextIsInTheTable()
    {
        const char *keys[] = {
            "previous_literal", "continue_literal", "start_literal", "quit_string", "welcome_message",
            "welcome_description", "startup_title", "startup_description_1", "startup_description_2",
            "paste_title", "paste_description_1", "paste_description_2", "formatting_title",
            "formatting_description", "search_title", "search_description", "preview_tutorial_title",
            "preview_tutorial_description", "settings_title", "settings_description", "accessibility_title",
            "accessibility_description_1", "accessibility_grant_permissions_button", "accessibility_description_2",
            "version_string", "copyright_string", "all_rights_reserved_string", "privacy_string",
            "acknowledgements_string", "website_string", "support_message_1", "support_message_2",
            "video_play_button_help", "video_pause_button_help"};
        QStringList all;
        for (const char *key : keys) {
            const QString text = Strings::text(key);
            QVERIFY2(text != QLatin1String(key), key);
            all << text;
        }
        // Written for X11: no keys or places of another desktop.
        const QString joined = all.join(u'\n');
        // The match ignores case, so "Options" or "Tray icon" would also fail, and so would the
        // two key symbols.
        for (const char *foreign : {"Command", "Option", "Dock", "menu bar", "System Settings", "⌘", "⌥", "tray"})
            QVERIFY2(!joined.contains(QLatin1String(foreign), Qt::CaseInsensitive), foreign);
        QVERIFY(Strings::text("startup_description_2").contains(QLatin1String("Super+Shift+V")));
    }

    // firstLaunch is true before the finish and false after. The host is left running, the tour
    // window hidden and the app window shown. A second continue click and a direct
    // finishGettingStarted call leave the call list as it was.
    void finishRunsItsStepsInOrderOnce()
    {
        GettingStartedFixture flow;
        QStringList firstLaunchAtStart;
        flow.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flow.window));
        flow.view->setCurrentScreen(LaunchScreen::accessibility);
        QVERIFY(flow.settings.get(SettingsKeys::firstLaunch));

        tutorialPage(flow)->continueButton()->click();
        QCOMPARE(flow.host.calls, finishSteps);
        QVERIFY(!flow.settings.get(SettingsKeys::firstLaunch));
        QVERIFY(flow.host.running);
        QVERIFY(!flow.window.isVisible());
        QVERIFY(flow.host.appWindow.isVisible());

        // A second finish (a second start of the services would be fatal) adds nothing.
        tutorialPage(flow)->continueButton()->click();
        flow.view->finishGettingStarted();
        QCOMPARE(flow.host.calls, finishSteps);
    }

    // When the host is already running, finishing neither calls the host nor clears firstLaunch.
    void finishDoesNothingInARunningProcess()
    {
        GettingStartedFixture flow;
        flow.host.running = true;
        flow.view->setCurrentScreen(LaunchScreen::accessibility);
        flow.view->finishGettingStarted();
        QVERIFY(flow.host.calls.isEmpty());
        QVERIFY(flow.settings.get(SettingsKeys::firstLaunch));
    }

    // Each row names the way out, whether the tour was finished first, whether the host runs
    // already, and whether quitApp is expected. Only closing an unfinished tour in a process that
    // is not running quits, alongside the welcome page's quit button.
    void waysOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("finishedFirst");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("quits");
        QTest::newRow("welcome quit") << "quit button" << false << false << true;
        QTest::newRow("close before the finish") << "close" << false << false << true;
        QTest::newRow("close after the finish") << "close" << true << false << false;
        QTest::newRow("close in a running process") << "close" << false << true << false;
    }
    void waysOut()
    {
        QFETCH(QString, way);
        QFETCH(bool, finishedFirst);
        QFETCH(bool, running);
        QFETCH(bool, quits);

        GettingStartedFixture flow;
        flow.host.running = running;
        flow.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flow.window));
        // Finishing hides the window and logs its steps. The list is cleared and the window shown
        // again so only the way out's own calls are compared.
        if (finishedFirst) {
            flow.view->finishGettingStarted();
            flow.host.calls.clear();
            flow.window.show();
        }

        if (way == QLatin1String("quit button"))
            qobject_cast<WelcomeView *>(flow.view->currentPage())->quitButton()->click();
        else
            QVERIFY(flow.window.close());
        // Two turns of the event loop let any queued handling of the click or close run before the
        // calls are read.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(flow.host.calls, quits ? QStringList{QStringLiteral("quitApp")} : QStringList{});
        if (way == QLatin1String("close"))
            QVERIFY(!flow.window.isVisible());
        if (quits) {
            // Nothing is written: the next launch shows the tour again.
            QVERIFY(!flow.backend.value(SettingsKeys::firstLaunch.key()).has_value());
            // Quitting closes every window; that close must not ask for a second quit.
            flow.window.show();
            flow.window.close();
            QCoreApplication::processEvents();
            QCOMPARE(flow.host.calls, QStringList{QStringLiteral("quitApp")});
        }
    }

    // Escape on another window of the program falls through to the hide count and leaves the tour
    // alone. Escape on the tour window quits without writing firstLaunch, and the count stays 1
    // because handleEscape took the key.
    void escapeQuitsOnlyFromTheGettingStartedWindow()
    {
        GettingStartedFixture flow;
        QtLocalKeyMonitor monitor;
        StandInWindowManager windowManager(monitor, *flow.view);
        flow.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flow.window));

        // Another window of the program: the window manager's own Escape.
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QTest::keyClick(other.windowHandle(), Qt::Key_Escape);
        QCOMPARE(windowManager.hideAppWindowCalls, 1);
        QVERIFY(flow.host.calls.isEmpty());

        QTest::keyClick(flow.window.windowHandle(), Qt::Key_Escape);
        QCOMPARE(flow.host.calls, QStringList{QStringLiteral("quitApp")});
        QVERIFY(!flow.backend.value(SettingsKeys::firstLaunch.key()).has_value());
        QCOMPARE(windowManager.hideAppWindowCalls, 1);
    }

    // After the finish, handleEscape declines the tour window, so Escape there adds no quit and
    // the calls stay the finish steps.
    void escapeAfterTheFinishIsNotAQuit()
    {
        GettingStartedFixture flow;
        QtLocalKeyMonitor monitor;
        StandInWindowManager windowManager(monitor, *flow.view);
        flow.window.show();
        flow.view->finishGettingStarted();
        flow.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flow.window));
        QVERIFY(!flow.view->handleEscape(flow.window.windowHandle()));
        QTest::keyClick(flow.window.windowHandle(), Qt::Key_Escape);
        QCOMPARE(flow.host.calls, finishSteps);
    }

    // The permission alert over the page is a window of its own: Escape answers it.
    void escapeInTheAlertAnswersItAndQuitsNothing()
    {
        // Real message boxes are enabled, access is denied and the request is not the first, so
        // the grant button is expected to raise an alert.
        GettingStartedFixture flow({.resourceFolders = {}, .appIconName = QString(ResourceNames::AppIcon), .messageBoxes = true});
        QtLocalKeyMonitor monitor;
        StandInWindowManager windowManager(monitor, *flow.view);
        flow.access.setGranted(false);
        flow.requestState.isFirstPermissionRequest = false;
        flow.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flow.window));
        flow.view->setCurrentScreen(LaunchScreen::accessibility);

        // The timer starts before the click so it can fire while the alert is up, even if the
        // click returns only once the alert is answered. It polls every 20 ms and stops after its
        // one Escape.
        bool alertSeen = false;
        QTimer escape;
        QObject::connect(&escape, &QTimer::timeout, &escape, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // The key waits until the box is visible and has a native window, because keyClick
            // needs that handle.
            if (!box || !box->windowHandle() || !box->isVisible())
                return;
            alertSeen = true;
            escape.stop();
            QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
        });
        escape.start(20);
        qobject_cast<AccessibilityView *>(flow.view->currentPage())->grantButton()->click();
        QTRY_VERIFY(alertSeen);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(flow.host.calls.isEmpty());
        QVERIFY(flow.workspace.openedUrls().isEmpty()); // answered "Not Now"
        QVERIFY(flow.window.isVisible());
        // The window manager saw no Escape: handleAction passes on the key while a modal window is
        // up.
        QCOMPARE(windowManager.hideAppWindowCalls, 0);
    }

    // Both switches act on flow.loginItem, and each click must show in the other. A failed change
    // leaves the item off and both switches unchecked. A page built again reads the item's current
    // state.
    void startupToggleAndTheGeneralPaneFollowOneLoginItem()
    {
        GettingStartedFixture flow;
        flow.window.show();
        flow.view->setCurrentScreen(LaunchScreen::startup);
        auto *toggle = flow.view->currentPage()->findChild<LaunchAtLoginToggle *>();
        QVERIFY(toggle);
        QCOMPARE(toggle->text(), Strings::text("settings_launch_at_login_description"));
        // The General pane's switch, built before the tour and alive beside it.
        LaunchAtLoginToggle generalPane(flow.loginItem, Strings::text("settings_launch_at_login_description"));
        QVERIFY(!toggle->isChecked());

        toggle->click();
        QVERIFY(flow.loginItem.isEnabled());
        QVERIFY(generalPane.isChecked());

        generalPane.click();
        QVERIFY(!flow.loginItem.isEnabled());
        QVERIFY(!toggle->isChecked());

        // A change that fails snaps back in both.
        flow.loginItem.setFailure(QStringLiteral("autostart folder is read-only"));
        toggle->click();
        QVERIFY(!flow.loginItem.isEnabled());
        QVERIFY(!toggle->isChecked());
        QVERIFY(!generalPane.isChecked());

        // A page shown again reads the item's state.
        flow.loginItem.setFailure(QString());
        generalPane.click();
        // Continue then previous builds a new startup page, because a page that is left is
        // deleted.
        tutorialPage(flow)->continueButton()->click();
        tutorialPage(flow)->previousButton()->click();
        QVERIFY(flow.view->currentPage()->findChild<LaunchAtLoginToggle *>()->isChecked());
    }

    // The image lookup for an unknown name returns a null image. The welcome icon must still be
    // shown, the view must still render and start must still lead to startup.
    void missingIconLeavesTheWelcomePageUsable()
    {
        GettingStartedFixture flow({.resourceFolders = {}, .appIconName = QStringLiteral("NoSuchImage")});
        flow.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flow.window));
        auto *welcome = qobject_cast<WelcomeView *>(flow.view->currentPage());
        QVERIFY(welcome->icon()->isVisible());
        QVERIFY(Symbols::image(QStringLiteral("NoSuchImage"), QSize(WelcomeView::iconWidth, WelcomeView::iconWidth), 1)
                    .isNull());
        QVERIFY(!flow.view->grab().isNull());
        welcome->startButton()->click();
        QCOMPARE(flow.view->currentScreen(), LaunchScreen::startup);
    }

    // The dark scheme applies to the view and to a page created after it. Switching to light then
    // reaches the page already shown.
    void followsTheChosenColourScheme()
    {
        GettingStartedFixture flow;
        flow.settings.set(SettingsKeys::selectedColorScheme, std::optional<ColorScheme>(ColorScheme::dark));
        QVERIFY(Palettes::isDark(flow.view->palette()));
        flow.view->setCurrentScreen(LaunchScreen::search);
        QVERIFY(Palettes::isDark(flow.view->currentPage()->palette()));
        flow.settings.set(SettingsKeys::selectedColorScheme, std::optional<ColorScheme>(ColorScheme::light));
        QVERIFY(!Palettes::isDark(flow.view->currentPage()->palette()));
    }
};

QTEST_MAIN(TestGettingStartedView)
#include "tst_gettingstartedview.moc"
