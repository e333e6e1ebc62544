// The window manager in the whole program on the in-memory platform: the show
// and its deferred half, putting the windows away and where the focus goes,
// the loss of focus, and Escape and Ctrl+comma by the window that receives them.

#include "support/quobblerig.h"

#include "history/appview.h"
#include "history/clipboardlistmodel.h"
#include "history/clipboardview.h"
#include "history/searchviewmodel.h"
#include "preview/fadingtextview.h"
#include "preview/previewcontentview.h"
#include "preview/previewview.h"
#include "preview/previewwindow.h"
#include "preview/selectabletextview.h"
#include "settings/keybindingsview.h"
#include "settings/settingspane.h"
#include "settings/settingswindow.h"
#include "settings/shortcutrecorder.h"
#include "vocabulary/hotkeynames.h"
#include "vocabulary/keycodes.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTextCursor>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

namespace {

// Builds a bare Escape key-down with no modifier flags and the escape character as its text, sent
// straight to a window through the rig's key path.
KeyEvent escape()
{
    return {KeyEvent::Type::keyDown, KeyCodes::escape, 0, QStringLiteral("\x1b")};
}

// Builds Ctrl+comma as a key-down with the command flag set; keysByReceivingWindow expects it to
// bring up the settings window whenever a program window receives it.
KeyEvent settingsKey()
{
    return {KeyEvent::Type::keyDown, KeyCodes::comma, KeyEvent::commandFlag, QStringLiteral(",")};
}

// The kind of window that receives the key in keysByReceivingWindow; none sends the key with a
// null receiver.
enum class Kind { history, preview, settings, about, gettingStarted, menu, alert, recorder, none };

} // namespace

// Registered so Kind can serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Kind)

class TestWindowManager : public QObject
{
    Q_OBJECT

private slots:
    // Sets one widget style for the whole run, before any test builds a widget.
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    // Checks the two halves of showAppWindow. At once, the paste target is recorded and the About
    // window goes away. After a turn of the event loop, the history window appears, both search
    // terms and the option state are cleared, and clipboardActivated fires once. Repeated shows of
    // a visible window change nothing.
    void showResetsTheHistoryOnTheNextTurn()
    {
        QuobbleRig rig;
        rig.setPersistHistory(true);
        rig.storeText(QStringLiteral("older"));
        rig.storeText(QStringLiteral("newer"));
        rig.launch();
        // Must stay at zero until the deferred half runs, and at one after the later repeated
        // shows.
        QSignalSpy activated(&rig.quobble->notifications(), &Notifications::clipboardActivated);
        SearchViewModel &search = rig.quobble->searchViewModel();
        // The term is set on both the view model and the history, so that the reset of each can be
        // checked separately.
        search.setSearchTerm(QStringLiteral("old"));
        rig.history().setSearchTerm(QStringLiteral("old"));
        rig.history().setOptionPressed(true);
        // The About window is up first, so the first half of the show can be seen to hide it.
        rig.windows().showAboutWindow();
        QVERIFY(rig.windows().aboutWindow()->isVisible());

        rig.windows().showAppWindow();
        // The window the user works in is recorded before ours comes up; the rest waits a turn.
        QCOMPARE(rig.pasteTarget.recordings(), 1);
        QVERIFY(!rig.windows().aboutWindow()->isVisible());
        QVERIFY(!rig.windows().appWindow()->isVisible());
        QCOMPARE(activated.size(), 0);

        // QTRY_VERIFY spins the event loop, which is what lets the deferred half run.
        QTRY_VERIFY(rig.windows().appWindow()->isVisible());
        QCOMPARE(search.searchTerm(), QString());
        QCOMPARE(rig.history().searchTerm(), QString());
        QVERIFY(!rig.history().isOptionPressed());
        QCOMPARE(activated.size(), 1);
        QWindow *handle = rig.windows().appWindow()->windowHandle();
        // skipped and activated record what the in-memory window system was asked to do for this
        // handle: keep it out of the taskbar and activate it.
        QVERIFY(rig.windowSystem.skipped.contains(handle));
        QVERIFY(rig.windowSystem.activated.contains(handle));
        // The selection lands on "newer", the last text stored, so it sits first in the history.
        QTRY_COMPARE(rig.history().selectedItem()->text(), QStringLiteral("newer"));

        // Shown already: nothing again.
        rig.windows().showAppWindow();
        rig.windows().showAppWindow();
        // Lets any deferred half that the repeated shows might have queued run before the counts
        // are read.
        QCoreApplication::processEvents();
        QCOMPARE(activated.size(), 1);
        QCOMPARE(rig.pasteTarget.recordings(), 1);
    }

    // Windows are built at their first show (here with no start, so nothing is
    // built ahead) and show what is there at that moment.
    void windowsBuiltAtTheirFirstShowShowTheirContent()
    {
        QuobbleRig rig;
        rig.setPersistHistory(true);
        rig.storeText(QStringLiteral("older"));
        rig.storeText(QStringLiteral("newer"));
        // Creates the program without launching it, so no window exists until something asks for
        // one.
        rig.build();
        QCOMPARE(QuobbleRig::builtWindows(), QStringList());
        // Nothing built is nothing shown: asking and putting away build nothing.
        QVERIFY(!rig.windows().isAppWindowVisible());
        QVERIFY(!rig.windows().isAnyOtherWindowVisible());
        rig.windows().hideAppWindow();
        rig.windows().togglePreviewWindow();
        rig.windows().applicationDidResignActive();
        QCOMPARE(QuobbleRig::builtWindows(), QStringList());

        // showHistory reports whether the history window came up; this first show is what builds
        // AppView.
        QVERIFY(rig.showHistory());
        const ClipboardListModel *rows = rig.windows().appWindow()->clipboardView()->model();
        // Rows arrive after the show, so the count is awaited; row 0 holds the newest text.
        QTRY_COMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->resultAt(0).item->text(), QStringLiteral("newer"));
        QTRY_COMPARE(rig.history().selectedItem()->text(), QStringLiteral("newer"));
        rig.windows().togglePreviewWindow();
        QVERIFY(rig.windows().previewWindow()->isVisible());
        // The preview's content view is awaited rather than expected at once, since it appears
        // only after the toggle.
        QTRY_VERIFY(rig.windows().previewView()->findChild<PreviewContentView *>());

        // Showing settings here also puts the history away; the checks below confirm this and that
        // the appearance pane is selected.
        rig.windows().showSettingsWindow(true);
        QVERIFY(rig.windows().settingsWindow()->isVisible());
        QCOMPARE(rig.windows().settingsWindow()->selectedPane(), QStringLiteral("appearance"));
        QVERIFY(!rig.windows().isAppWindowVisible());
        // Lists the windows in the order of their first show. About and Getting Started are absent
        // because nothing showed them.
        QCOMPARE(QuobbleRig::builtWindows(), (QStringList{QStringLiteral("AppView"), QStringLiteral("PreviewWindow"),
                                                          QStringLiteral("SettingsWindow")}));
    }

    // Runs two rounds of show, preview and hide. The skipped count for each handle must equal the
    // round number, so the taskbar exclusion has to be applied again at every show, not only when
    // the window is created.
    void everyShowKeepsTheFloatingWindowsOutOfTheTaskbar()
    {
        QuobbleRig rig;
        rig.launch();
        for (int show = 1; show <= 2; ++show) {
            QVERIFY(rig.showHistory());
            rig.windows().togglePreviewWindow();
            QVERIFY(rig.windows().previewWindow()->isVisible());
            rig.windows().hideAppWindow();
            // Putting the history away takes the preview with it, but only after its slide, hence
            // the wait.
            QTRY_VERIFY(!rig.windows().previewWindow()->isVisible()); // it slides away
            QCOMPARE(rig.windowSystem.skipped.count(rig.windows().appWindow()->windowHandle()), show);
            QCOMPARE(rig.windowSystem.skipped.count(rig.windows().previewWindow()->windowHandle()), show);
        }
        // Settings and About, each shown once, must also have been kept out of the taskbar.
        rig.windows().showSettingsWindow(false);
        rig.windows().showAboutWindow();
        QVERIFY(rig.windowSystem.skipped.contains(rig.windows().settingsWindow()->windowHandle()));
        QVERIFY(rig.windowSystem.skipped.contains(rig.windows().aboutWindow()->windowHandle()));
    }

    void previewOnlyBesideTheHistory()
    {
        QuobbleRig rig;
        rig.launch();
        // With the history hidden, the toggle leaves the preview hidden.
        rig.windows().togglePreviewWindow();
        QVERIFY(!rig.windows().previewWindow()->isVisible());
        QVERIFY(rig.showHistory());
        rig.windows().togglePreviewWindow();
        QVERIFY(rig.windows().previewWindow()->isVisible());
        const QRect history = rig.windows().appWindow()->geometry();
        // QRect::right() is inclusive, so right()+1 is the first column past the history. For
        // example, a history window at x 100 with width 400 has right() 499, which puts the
        // preview at 500 + previewGap.
        QTRY_COMPARE(rig.windows().previewWindow()->x(), history.right() + 1 + WindowManager::previewGap);
        rig.windows().togglePreviewWindow();
        QTRY_VERIFY(!rig.windows().previewWindow()->isVisible());
        // Settings puts both away.
        rig.windows().togglePreviewWindow();
        rig.windows().showSettingsWindow(true);
        QVERIFY(!rig.windows().appWindow()->isVisible());
        QVERIFY(!rig.windows().previewWindow()->isVisible());
        QCOMPARE(rig.windows().settingsWindow()->selectedPane(), QStringLiteral("appearance"));
    }

    // Ctrl+C in the empty search field copies the text selected in the preview rather than the
    // field's own content.
    void ctrlCInTheEmptyFieldCopiesThePreviewsSelection()
    {
        QuobbleRig rig;
        rig.setPersistHistory(true);
        rig.storeText(QStringLiteral("take only this part"));
        rig.launch();
        QVERIFY(rig.showHistory());
        QTRY_VERIFY(rig.history().selectedItem());
        rig.windows().togglePreviewWindow();
        PreviewView *preview = rig.windows().previewView();
        QTRY_VERIFY(preview->content() && preview->content()->textView());
        SelectableTextView *text = preview->content()->textView()->textView();
        QTextCursor cursor = text->textCursor();
        // In "take only this part", position 5 is the "o" after "take ". Ending at 14 selects the
        // nine characters "only this".
        cursor.setPosition(5);
        cursor.setPosition(14, QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);

        // A known clipboard value, so that the copy can be seen to replace it.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QLineEdit *field = rig.windows().appWindow()->searchField();
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("only this"));

        // Text selected in the field is the field's to copy.
        field->setText(QStringLiteral("typed"));
        // Once the field has a selection of its own, Ctrl+C takes the field's path and copies
        // "typed".
        field->selectAll();
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("typed"));
    }

    // isHistoryWindow accepts the history and preview handles and rejects the settings window and
    // null.
    void historyScopeIsTheHistoryAndPreview()
    {
        QuobbleRig rig;
        rig.launch();
        QVERIFY(rig.showHistory());
        rig.windows().togglePreviewWindow();
        // winId() forces a native window, so the settings window has a handle to test without
        // being shown.
        rig.windows().settingsWindow()->winId();
        QVERIFY(rig.windows().isHistoryWindow(rig.windows().appWindow()->windowHandle()));
        QVERIFY(rig.windows().isHistoryWindow(rig.windows().previewWindow()->windowHandle()));
        QVERIFY(!rig.windows().isHistoryWindow(rig.windows().settingsWindow()->windowHandle()));
        QVERIFY(!rig.windows().isHistoryWindow(nullptr));
    }

    // restores counts the times focus was handed back to the recorded window; recordings counts
    // the times that window was recorded.
    void focusGoesBackExceptWhenTheUserLeft()
    {
        QuobbleRig rig;
        rig.launch();
        // Escape, the toggle and a paste give the focus back.
        QVERIFY(rig.showHistory());
        // send returns whether the key was consumed; Escape hides the history and restores focus
        // once.
        QVERIFY(rig.keys.send(escape(), rig.windows().appWindow()->windowHandle()));
        QVERIFY(!rig.windows().appWindow()->isVisible());
        QCOMPARE(rig.pasteTarget.restores(), 1);
        QVERIFY(rig.showHistory());
        // Toggling while the history is shown hides it and restores focus a second time.
        rig.windows().toggleAppWindow();
        QCOMPARE(rig.pasteTarget.restores(), 2);

        // The user went to another window: it keeps the focus.
        QVERIFY(rig.showHistory());
        const int recorded = rig.pasteTarget.recordings();
        // Simulates the program losing focus to another window; no restore follows, but a new
        // recording does.
        rig.windows().applicationDidResignActive();
        QVERIFY(!rig.windows().appWindow()->isVisible());
        QCOMPARE(rig.pasteTarget.restores(), 2);
        // ...and is recorded, so a quick paste made now goes there.
        QCOMPARE(rig.pasteTarget.recordings(), recorded + 1);
    }

    // Each row names the window also up, whether the hot key is held, and whether the loss of
    // focus must put the history away.
    void deactivation_data()
    {
        QTest::addColumn<QString>("alsoShown");
        QTest::addColumn<bool>("hotKeyHeld");
        QTest::addColumn<bool>("putAway");
        QTest::newRow("history alone") << QString() << false << true;
        QTest::newRow("history and preview") << QStringLiteral("preview") << false << true;
        QTest::newRow("settings up") << QStringLiteral("settings") << false << false;
        QTest::newRow("About up") << QStringLiteral("about") << false << false;
        QTest::newRow("Getting Started up") << QStringLiteral("gettingStarted") << false << false;
        // The grab of a held hot key reads as a loss of focus; its release toggles.
        QTest::newRow("hot key held") << QString() << true << false;
    }
    void deactivation()
    {
        QFETCH(QString, alsoShown);
        QFETCH(bool, hotKeyHeld);
        QFETCH(bool, putAway);
        QuobbleRig rig;
        rig.launch();
        QVERIFY(rig.showHistory());
        // The preview uses the window manager's toggle; the other windows are shown directly
        // below.
        if (alsoShown == u"preview")
            rig.windows().togglePreviewWindow();
        // Shown beside the history, as they can be (their own show would put the history away).
        else if (alsoShown == u"settings")
            rig.windows().settingsWindow()->show();
        else if (alsoShown == u"about")
            rig.windows().aboutWindow()->show();
        else if (alsoShown == u"gettingStarted")
            rig.windows().gettingStartedWindow()->show();
        // Makes the rig report the hot key as held while the loss of focus is handled.
        rig.hotKeyHeld = hotKeyHeld;

        rig.windows().applicationDidResignActive();
        QCOMPARE(rig.windows().appWindow()->isVisible(), !putAway);
        // When the history is put away the preview slides out, hence the wait. When it stays, the
        // condition holds at once.
        QTRY_VERIFY(!rig.windows().previewWindow()->isVisible() || !putAway);
    }

    void lateLossOfFocusDoesNotHideANewShow()
    {
        QuobbleRig rig;
        rig.launch();
        // 60 * 60 * 1000 ms is one hour, so the grace after a show cannot run out during the test.
        rig.windows().setActivationGrace(60 * 60 * 1000);
        rig.windows().showSettingsWindow(false);
        rig.windows().showAppWindow();
        // The settings window's loss of focus arrives before the show's second half...
        rig.windows().applicationDidResignActive();
        QTRY_VERIFY(rig.windows().appWindow()->isVisible());
        // ...or after it, before the desktop has given the new window the focus.
        if (!rig.windows().appWindow()->isActiveWindow()) {
            rig.windows().applicationDidResignActive();
            QVERIFY(rig.windows().appWindow()->isVisible());
        }
        // Without that hand-over, leaving the history window puts it away as always.
        rig.windows().setActivationGrace(0);
        rig.windows().applicationDidResignActive();
        QVERIFY(!rig.windows().appWindow()->isVisible());
    }

    void firstLaunchNeverWithdrawsGettingStarted()
    {
        QuobbleRig rig;
        rig.setPersistHistory(true);
        rig.storeText(QStringLiteral("from before"));
        // Launches as a first launch, which shows the Getting Started window.
        rig.launch(true);
        QWidget *tour = rig.windows().gettingStartedWindow();
        QVERIFY(tour->isVisible());

        // A quick paste (the keys work at the first launch) hides the program's windows first.
        rig.settings().set(SettingsKeys::quickPaste, true);
        // Waits until the stored text is listed, so the quick paste has an item to paste.
        QTRY_COMPARE(rig.history().filteredItems().size(), 1);
        // The quick paste hot key must fire exactly once.
        QCOMPARE(rig.hotKeys.trigger(QLatin1StringView(HotKeyNames::quickPaste1.name)), 1);
        // Waits for both events posted by the paste before checking that the tour is still up.
        QTRY_COMPARE(rig.eventPoster.events().size(), 2);
        QVERIFY(tour->isVisible());

        rig.windows().hideAppWindow();
        rig.windows().applicationDidResignActive();
        QVERIFY(tour->isVisible());
    }

    // kind picks the receiving window; handled is whether send must report the key consumed.
    void keysByReceivingWindow_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("handled");
        QTest::newRow("history") << Kind::history << true;
        QTest::newRow("preview") << Kind::preview << true;
        QTest::newRow("settings") << Kind::settings << true;
        QTest::newRow("About") << Kind::about << true;
        QTest::newRow("Getting Started") << Kind::gettingStarted << true;
        // A menu and a modal alert keep their own keys: Escape closes them alone.
        QTest::newRow("open menu") << Kind::menu << false;
        QTest::newRow("modal alert") << Kind::alert << false;
        // A shortcut recorder records Ctrl+comma, and Escape cancels the recording.
        QTest::newRow("recording a shortcut") << Kind::recorder << false;
        QTest::newRow("no window") << Kind::none << false;
    }
    // Each row runs twice, once with Escape and once with Ctrl+comma, each time with a fresh rig.
    void keysByReceivingWindow()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, handled);
        for (const bool settingsKeyPressed : {false, true}) {
            QuobbleRig rig;
            rig.launch();
            WindowManager &windows = rig.windows();
            QVERIFY(rig.showHistory());
            QWindow *receiver = nullptr;
            // Holds a menu or alert that the window manager does not own; it is deleted at the end
            // of each pass.
            std::unique_ptr<QWidget> foreign;
            switch (kind) {
            case Kind::history: receiver = windows.appWindow()->windowHandle(); break;
            case Kind::preview:
                windows.togglePreviewWindow();
                receiver = windows.previewWindow()->windowHandle();
                break;
            case Kind::settings:
                windows.settingsWindow()->show();
                receiver = windows.settingsWindow()->windowHandle();
                break;
            case Kind::about:
                windows.aboutWindow()->show();
                receiver = windows.aboutWindow()->windowHandle();
                break;
            case Kind::gettingStarted:
                windows.gettingStartedWindow()->show();
                receiver = windows.gettingStartedWindow()->windowHandle();
                break;
            case Kind::menu: {
                auto *menu = new QMenu;
                menu->addAction(QStringLiteral("Item"));
                foreign.reset(menu);
                menu->popup(QPoint(10, 10));
                // The popup opens asynchronously, so the wait lasts until it is the active popup.
                QTRY_VERIFY(QApplication::activePopupWidget());
                receiver = menu->windowHandle();
                break;
            }
            case Kind::alert: {
                auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Alert"), QStringLiteral("Text"));
                foreign.reset(box);
                box->setWindowModality(Qt::ApplicationModal);
                box->show();
                QTRY_VERIFY(QGuiApplication::modalWindow());
                receiver = box->windowHandle();
                break;
            }
            case Kind::recorder: {
                SettingsWindow *settings = windows.settingsWindow();
                settings->show();
                settings->selectPane(QString(SettingsPaneId::keyBindings));
                auto *pane = qobject_cast<KeyBindingsView *>(settings->paneContent(QString(SettingsPaneId::keyBindings)));
                QVERIFY(pane);
                ShortcutRecorder *recorder = pane->recorder(QLatin1StringView(HotKeyNames::activate.name));
                QVERIFY(recorder);
                // Recording needs the settings window active and the recorder focused;
                // isRecordingIn then confirms that recording is in progress for that window.
                settings->activateWindow();
                QTRY_VERIFY(settings->isActiveWindow());
                recorder->setFocus();
                recorder->startRecording();
                QVERIFY(recorder->isRecording());
                receiver = settings->windowHandle();
                QTRY_VERIFY(ShortcutRecorder::isRecordingIn(receiver));
                break;
            }
            case Kind::none: break;
            }

            // For Kind::none the receiver stays null.
            const bool swallowed = rig.keys.send(settingsKeyPressed ? settingsKey() : escape(), receiver);
            QCOMPARE(swallowed, handled);
            if (settingsKeyPressed) {
                // Settings is visible after Ctrl+comma if the key was handled and opened it, or if
                // this kind had already shown it (settings, recorder). The history is hidden
                // exactly when the key was handled.
                QCOMPARE(windows.settingsWindow()->isVisible(),
                         handled || kind == Kind::settings || kind == Kind::recorder);
                QCOMPARE(windows.appWindow()->isVisible(), !handled);
            } else {
                QCOMPARE(windows.appWindow()->isVisible(), !handled);
                QTRY_VERIFY(!windows.previewWindow()->isVisible() || !handled);
            }
            // Menus and alerts keep their own keys, so they are still up.
            if (foreign)
                QVERIFY(foreign->isVisible());
            // While the alert is up, a key typed in the history window is the alert's too.
            if (kind == Kind::alert) {
                // While the application-modal alert is up, Escape sent to the history window is
                // not consumed, and the history stays visible.
                QVERIFY(!rig.keys.send(escape(), windows.appWindow()->windowHandle()));
                QVERIFY(windows.appWindow()->isVisible());
            }
        }
    }
};

// Creates the application object and runs every private slot in order.
QTEST_MAIN(TestWindowManager)
#include "tst_windowmanager.moc"
