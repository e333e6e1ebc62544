// The container on the in-memory platform: what the first launch starts against
// the running program, the history's wipe, the paste count, the store's save at
// the end, the show-history hot key and the start-up and storage lines.

#include "app/audiomanager.h"
#include "support/linecapture.h"
#include "support/quobblerig.h"

#include "onboarding/gettingstartedview.h"
#include "support/scopedenvironment.h"
#include "vocabulary/hotkeynames.h"
#include "vocabulary/resourcenames.h"
#include "vocabulary/strings.h"

#include <QApplication>
#include <QMenu>
#include <QtTest>

namespace {

// The registered name of the show-history hot key, used to ask the rig's hot keys whether it is
// live and to trigger it.
const QString activate = QLatin1StringView(HotKeyNames::activate.name);

// A store that tells when the history is read from it.
struct LoadWatchingStore : MemoryModelContext
{
    // Runs at the start of each fetchAll, before the in-memory items are returned; when unset it
    // does nothing.
    std::function<void()> onFetchAll;
    Result<QList<ClipboardItemPtr>> fetchAll() override
    {
        if (onFetchAll)
            onFetchAll();
        return MemoryModelContext::fetchAll();
    }
};

} // namespace

class TestQuobble : public QObject
{
    Q_OBJECT

private slots:
    // One widget style for every test, so the results do not depend on the platform's own style.
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    // Two rows, also reused by other tests' _data functions: true for a first launch with Getting
    // Started, false for a normal start.
    void firstLaunchAgainstRunning_data()
    {
        QTest::addColumn<bool>("firstLaunch");
        QTest::newRow("first launch") << true;
        QTest::newRow("running") << false;
    }
    void firstLaunchAgainstRunning()
    {
        QFETCH(bool, firstLaunch);
        QuobbleRig rig;
        // Quick paste is switched on before launch, so its hot keys are expected to be live in
        // both rows.
        rig.backend.setValue(QStringLiteral("quickPaste"), true);
        rig.launch(firstLaunch);
        const bool running = !firstLaunch;

        // On a first launch only Getting Started is up; the tray, status bar, clipboard listening,
        // activate key and updater start only in the running case.
        QCOMPARE(rig.quobble->isRunning(), running);
        QCOMPARE(rig.windows().gettingStartedWindow()->isVisible(), firstLaunch);
        QCOMPARE(rig.statusItem.shows, running ? 1 : 0);
        QCOMPARE(rig.quobble->statusBarManager().isSetUp(), running);
        QCOMPARE(rig.quobble->clipboardManager().isListening(), running);
        QCOMPARE(rig.hotKeys.isLive(activate), running);
        QCOMPARE(rig.updater.starts, running ? 1 : 0);
        // Getting Started has its taskbar entry; the running program has none.
        QCOMPARE(rig.windowSystem.skipped.contains(rig.windows().gettingStartedWindow()->windowHandle()), false);

        // The quick-paste keys work in both.
        QVERIFY(rig.hotKeys.isLive(QLatin1StringView(HotKeyNames::quickPaste1.name)));

        // Pastes are counted only once the program runs.
        emit rig.quobble->notifications().pasteSucceeded(nullptr);
        // Two pastes: a running program stores 2, while a first launch leaves the count at 0.
        emit rig.quobble->notifications().pasteSucceeded(nullptr);
        QCOMPARE(rig.settings().get(SettingsKeys::numberOfPastes), running ? 2 : 0);

        // The activate key shows the history only in the running program.
        QCOMPARE(rig.hotKeys.trigger(activate), running ? 1 : 0);
        // Lets queued work from the key press run before the history window's visibility is read.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(rig.windows().appWindow()->isVisible(), running);
    }

    // The tray item of a normal launch is up before the history loads; no window
    // is built with the container. The history window and its preview follow the
    // start, the other windows their first show.
    void trayBeforeTheHistoryAndWindowsWhenNeeded_data() { firstLaunchAgainstRunning_data(); }
    void trayBeforeTheHistoryAndWindowsWhenNeeded()
    {
        QFETCH(bool, firstLaunch);
        QuobbleRig rig;
        // A watching store, so the test can read the tray's show count at the moment the history
        // is read.
        auto store = std::make_unique<LoadWatchingStore>();
        int traysShownAtLoad = -1;
        // Captured by reference; it stays -1 if fetchAll is never called.
        store->onFetchAll = [&] { traysShownAtLoad = rig.statusItem.shows; };
        // Handed to the rig before build, so it is the store the container loads from.
        rig.pendingStore = std::move(store);
        rig.setPersistHistory(true);
        // Two stored items, kept through the start because persistHistory is on.
        rig.storeText(QStringLiteral("older"));
        rig.storeText(QStringLiteral("newer"));
        rig.setFirstLaunch(firstLaunch);
        rig.build();
        // The history is read during build, not start: on a normal launch the tray has already
        // been shown once by then, while on a first launch it has not.
        QCOMPARE(traysShownAtLoad, firstLaunch ? 0 : 1);
        QCOMPARE(rig.quobble->clipboardViewModel().items().size(), 2);
        // Building the container builds no window.
        QCOMPARE(QuobbleRig::builtWindows(), QStringList());

        rig.quobble->start();
        // start does not show the tray a second time.
        QCOMPARE(rig.statusItem.shows, firstLaunch ? 0 : 1);
        if (firstLaunch) {
            // A first launch builds only the Getting Started window.
            QCOMPARE(QuobbleRig::builtWindows(), QStringList{QStringLiteral("GettingStartedView")});
            return;
        }
        // QTRY, since the history and preview windows may only appear once the event loop turns.
        QTRY_COMPARE(QuobbleRig::builtWindows(), (QStringList{QStringLiteral("AppView"), QStringLiteral("PreviewWindow")}));
        QVERIFY(!rig.windows().isAppWindowVisible());
        QCOMPARE(rig.hotKeys.trigger(activate), 1);
        QTRY_VERIFY(rig.windows().isAppWindowVisible());
        // Selected once the window's search has delivered.
        QTRY_VERIFY(rig.history().selectedItem());
        QCOMPARE(rig.history().selectedItem()->text(), QStringLiteral("newer"));

        // The status menu opens a window never built before.
        for (QAction *action : rig.quobble->statusBarManager().menu()->actions()) {
            if (action->text() == Strings::text("status_bar_about_button"))
                action->trigger();
        }
        QVERIFY(rig.windows().aboutWindow()->isVisible());
        QCOMPARE(QuobbleRig::builtWindows(),
                 (QStringList{QStringLiteral("AboutView"), QStringLiteral("AppView"), QStringLiteral("PreviewWindow")}));
    }

    void copiesAreRecordedOnlyWhenRunning_data() { firstLaunchAgainstRunning_data(); }
    void copiesAreRecordedOnlyWhenRunning()
    {
        QFETCH(bool, firstLaunch);
        QuobbleRig rig;
        rig.setPersistHistory(true);
        rig.launch(firstLaunch);
        rig.copy(QStringLiteral("copied while the tour is up"));
        if (firstLaunch) {
            // On a first launch nothing should arrive, so the test waits three poll intervals
            // instead of retrying, long enough for a listening poll to have picked up the copy.
            QTest::qWait(3 * ClipboardManager::pollIntervalMs);
            QCOMPARE(rig.history().items().size(), 0);
        } else {
            // Running, the copy turns up on a later poll, hence QTRY.
            QTRY_COMPARE(rig.history().items().size(), 1);
        }
    }

    void storedHistoryIsWipedUnlessKept_data()
    {
        QTest::addColumn<bool>("firstLaunch");
        QTest::addColumn<bool>("persistHistory");
        QTest::addColumn<int>("kept");
        // Only a normal start without persistHistory wipes the store; a first launch keeps both
        // items, since the start that wipes has not run yet.
        QTest::newRow("running, not kept") << false << false << 0;
        QTest::newRow("running, kept") << false << true << 2;
        QTest::newRow("first launch, not kept") << true << false << 2;
        QTest::newRow("first launch, kept") << true << true << 2;
    }
    void storedHistoryIsWipedUnlessKept()
    {
        QFETCH(bool, firstLaunch);
        QFETCH(bool, persistHistory);
        QFETCH(int, kept);
        QuobbleRig rig;
        rig.storeText(QStringLiteral("older"));
        rig.storeText(QStringLiteral("newer"));
        rig.setPersistHistory(persistHistory);
        rig.launch(firstLaunch);
        QCOMPARE(rig.history().items().size(), kept);
        // The store is checked as well as the view, so the wipe has to reach the stored rows.
        QCOMPARE(rig.store->fetchAll().value().size(), kept);
    }

    void finishingGettingStartedStartsTheProgramOnce()
    {
        QuobbleRig rig;
        rig.storeText(QStringLiteral("from before"));
        rig.launch(true);
        QVERIFY(!rig.quobble->isRunning());

        // Finishing the tour clears the first-launch flag, hides the tour and starts the program:
        // tray once, updater once, and the earlier item wiped.
        rig.windows().gettingStartedWindow()->finishGettingStarted();
        QCOMPARE(rig.settings().get(SettingsKeys::firstLaunch), false);
        QVERIFY(!rig.windows().gettingStartedWindow()->isVisible());
        QVERIFY(rig.quobble->isRunning());
        QCOMPARE(rig.statusItem.shows, 1);
        QCOMPARE(rig.updater.starts, 1);
        // The same wipe rule as a normal start.
        QCOMPARE(rig.history().items().size(), 0);
        QTRY_VERIFY(rig.windows().appWindow()->isVisible());

        // A second finish or start changes nothing (a second poll start would be fatal).
        rig.windows().gettingStartedWindow()->finishGettingStarted();
        rig.quobble->start();
        // The counts stay at 1 after the repeated finish and start.
        QCOMPARE(rig.statusItem.shows, 1);
        QCOMPARE(rig.updater.starts, 1);
    }

    void anotherStartShowsTheHistoryOrTheTour_data() { firstLaunchAgainstRunning_data(); }
    void anotherStartShowsTheHistoryOrTheTour()
    {
        QFETCH(bool, firstLaunch);
        QuobbleRig rig;
        rig.launch(firstLaunch);
        // The tour is hidden first, so a visible tour afterwards means the request showed it
        // again.
        rig.windows().gettingStartedWindow()->hide();
        rig.quobble->showHistoryOnRequest();
        QCoreApplication::processEvents();
        QCOMPARE(rig.windows().gettingStartedWindow()->isVisible(), firstLaunch);
        QCOMPARE(rig.windows().appWindow()->isVisible(), !firstLaunch);
    }

    void activateKeyTogglesTheHistory()
    {
        QuobbleRig rig;
        rig.launch();
        // Two presses toggle the window: the first shows the history, the second hides it.
        rig.hotKeys.trigger(activate);
        QTRY_VERIFY(rig.windows().appWindow()->isVisible());
        rig.hotKeys.trigger(activate);
        QTRY_VERIFY(!rig.windows().appWindow()->isVisible());
        // Pressing without releasing does nothing: the registrar calls on release only.
    }

    void saveContextSaysWhyItFailed()
    {
        QuobbleRig rig;
        rig.launch();
        LineCapture lines;
        // With no failure, no "unable to save" line is written.
        rig.quobble->saveContext();
        QVERIFY(lines.linesStartingWith(QStringLiteral("unable to save")).isEmpty());

        // Only the "save" operation fails, with a message that the line must carry after a colon.
        rig.store->setFailureHook([](const QString &operation) {
            return operation == u"save" ? QStringLiteral("disk I/O error") : QString();
        });
        rig.quobble->saveContext();
        QCOMPARE(lines.linesStartingWith(QStringLiteral("unable to save")),
                 QStringList{QStringLiteral("unable to save context changes: disk I/O error")});
    }

    void qaLinesOnlyWhenAsked_data()
    {
        QTest::addColumn<QString>("qa");
        // The second row passes an empty value and is named unset; only the "1" row may write QA
        // lines.
        QTest::newRow("QUOBBLE_QA=1") << QStringLiteral("1");
        QTest::newRow("unset") << QString();
    }
    void qaLinesOnlyWhenAsked()
    {
        QFETCH(QString, qa);
        // Set before the rig is made and launched, so the start sees the value.
        ScopedEnvironment environment;
        environment.set(Quobble::qaVariable, qa.toUtf8());
        QuobbleRig rig;
        rig.setPersistHistory(true);
        rig.storeText(QStringLiteral("from before"));
        LineCapture lines;
        rig.launch();
        rig.copy(QStringLiteral("a secret that must not be written"));
        // One stored item plus one copied item make 2.
        QTRY_COMPARE(rig.history().items().size(), 2);
        QCoreApplication::processEvents();

        const QStringList ready = lines.linesStartingWith(QStringLiteral("ready "));
        const QStringList stored = lines.linesStartingWith(QStringLiteral("stored "));
        if (qa.isEmpty()) {
            QVERIFY(ready.isEmpty());
            QVERIFY(stored.isEmpty());
            return;
        }
        QCOMPARE(ready.size(), 1);
        // The ready line has only a time field, t= followed by digits.
        QVERIFY2(QRegularExpression(QStringLiteral("^ready t=\\d+$")).match(ready.first()).hasMatch(),
                 qPrintable(ready.first()));
        QCOMPARE(stored.size(), 1);
        // n=2 counts the stored item and the copied one.
        QVERIFY2(QRegularExpression(QStringLiteral("^stored n=2 t=\\d+$")).match(stored.first()).hasMatch(),
                 qPrintable(stored.first()));
        // No line, QA or otherwise, may contain the copied text.
        for (const QString &line : lines.lines())
            QVERIFY2(!line.contains(QStringLiteral("secret")), qPrintable(line));
    }

    void soundsFollowTheEvents()
    {
        QuobbleRig rig;
        rig.launch();
        rig.settings().set(SettingsKeys::soundVolume, 0.5f);
        // Showing the history plays the clipboard-activated sound once, at the volume
        // AudioManager::volume gives for a 0.5 setting.
        QVERIFY(rig.showHistory());
        QCOMPARE(rig.player.played.size(), 1);
        QCOMPARE(rig.player.played.first().path, ResourceNames::soundPath(AudioManager::clipboardActivatedSound.name));
        QCOMPARE(rig.player.played.first().volume, AudioManager::volume(0.5f, 0.6f));

        // The window is hidden and effects are turned off, so showing it again adds no play.
        rig.windows().hideAppWindow();
        rig.settings().set(SettingsKeys::soundEffectsEnabled, false);
        QVERIFY(rig.showHistory());
        QCOMPARE(rig.player.played.size(), 1);
    }

    void statusMenuReachesTheWindows()
    {
        QuobbleRig rig;
        rig.launch();
        // The menu exists once the program has been launched and is running.
        QMenu *menu = rig.quobble->statusBarManager().menu();
        QVERIFY(menu);
        QAction *toggle = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == Strings::text("status_bar_toggle_button"))
                toggle = action;
        }
        QVERIFY(toggle);
        toggle->trigger();
        QTRY_VERIFY(rig.windows().appWindow()->isVisible());
        toggle->trigger();
        // The second trigger hides the window straight away, so there is no retry.
        QVERIFY(!rig.windows().appWindow()->isVisible());
    }
};

QTEST_MAIN(TestQuobble)
#include "tst_quobble.moc"
