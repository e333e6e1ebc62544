/*
 * Tests StatusBarManager against an in-memory status item, updater and settings, and a target that
 * records which actions the menu asks of it. Checks that nothing happens before setupStatusBar,
 * then the menu's order, labels and shortcuts and the call each entry makes. Also covers the
 * incognito mode and its icon, and the update entry's enabled state when the flag changes on
 * another thread. The copy bounce is tested for its offset curve, frame count, restart and cancel.
 * Each test makes a fresh Rig and builds the manager only after it has set up settings, item or
 * updater.
 */
#include "app/statusbarmanager.h"
#include "core/notifications.h"
#include "platform/memory/memorystatusitem.h"
#include "platform/memory/memoryupdater.h"
#include "support/linecapture.h"
#include "support/memorysettings.h"
#include "support/recordingmenutarget.h"
#include "vocabulary/strings.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QtTest>
#include <thread>

namespace {

// The manager is made by build, not by the constructor, so a test can change settings, the item or
// the updater before it exists.
struct Rig : MemorySettings
{
    Notifications notifications;
    RecordingMenuTarget target;
    MemoryUpdater updater;
    MemoryStatusItem item;
    std::unique_ptr<StatusBarManager> manager;

    void build() { manager = std::make_unique<StatusBarManager>(target, updater, item, settings, notifications); }
    // Returns the first entry whose text equals the table text for key, or nullptr; callers
    // dereference the result without checking.
    QAction *menuItem(const char *key) const
    {
        for (QAction *action : manager->menu()->actions()) {
            if (action->text() == Strings::text(key))
                return action;
        }
        return nullptr;
    }
};

// Renders at one fixed size and scale and converts to one format, so two icons compare pixel for
// pixel whatever files they come from.
QImage imageOf(const QIcon &icon)
{
    return icon.pixmap(QSize(22, 22), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class TestStatusBarManager : public QObject
{
    Q_OBJECT

private slots:
    // Before setupStatusBar there is no menu, and a copy or a click neither bounces the icon,
    // shows the item nor sets an icon.
    void nothingBeforeTheProgramRuns()
    {
        Rig rig;
        rig.build();
        QVERIFY(!rig.manager->isSetUp());
        QVERIFY(!rig.manager->menu());
        emit rig.notifications.itemCopied();
        rig.item.click();
        QVERIFY(!rig.manager->isBouncing());
        QCOMPARE(rig.item.shows, 0);
        QVERIFY(rig.item.icons.isEmpty());
    }

    void menuItemsInOrder()
    {
        Rig rig;
        rig.build();
        rig.manager->setupStatusBar();
        // Setup shows the item once and hands it the manager's own menu.
        QCOMPARE(rig.item.shows, 1);
        QCOMPARE(rig.item.menu, rig.manager->menu());

        QStringList shape;
        for (QAction *action : rig.manager->menu()->actions()) {
            // One line per action: "--" marks a separator, followed by its text if it has one,
            // then any shortcut in portable form such as " [Ctrl+Q]".
            QString line = action->isSeparator() ? QStringLiteral("--") : QString();
            line += action->text();
            if (!action->shortcut().isEmpty())
                line += QStringLiteral(" [") + action->shortcut().toString(QKeySequence::PortableText) + u']';
            shape << line;
        }
        const QStringList expected{
            Strings::text("status_bar_about_button"),
            QStringLiteral("--"),
            Strings::text("status_bar_toggle_button"),
            Strings::text("status_bar_settings_button") + QStringLiteral(" [Ctrl+,]"),
            Strings::text("status_bar_updates_button"),
            QStringLiteral("--") + Strings::text("status_bar_history_literal"),
            Strings::text("status_bar_incognito_button"),
            QStringLiteral("--"),
            Strings::text("status_bar_quit_button") + QStringLiteral(" [Ctrl+Q]"),
        };
        QCOMPARE(shape, expected);
        // Each key must be in the table: a missing key reads as the key itself, and the order
        // check above would then pass on the keys alone.
        for (const char *key : {"status_bar_about_button", "status_bar_toggle_button", "status_bar_settings_button",
                                "status_bar_updates_button", "status_bar_history_literal",
                                "status_bar_incognito_button", "status_bar_quit_button"})
            QVERIFY2(Strings::text(key) != QLatin1String(key), key);
    }

    void itemsAskTheirTarget_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("calls");
        // Each entry makes exactly one call on the target; the updates entry asks for "hide".
        QTest::newRow("about") << "status_bar_about_button" << QStringList{"about"};
        QTest::newRow("toggle") << "status_bar_toggle_button" << QStringList{"toggle"};
        QTest::newRow("settings") << "status_bar_settings_button" << QStringList{"settings"};
        QTest::newRow("updates") << "status_bar_updates_button" << QStringList{"hide"};
        QTest::newRow("quit") << "status_bar_quit_button" << QStringList{"quit"};
    }

    void itemsAskTheirTarget()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, calls);
        Rig rig;
        // Set before build, so the updates entry is enabled and its trigger goes through.
        rig.updater.setCanCheckForUpdates(true);
        rig.build();
        rig.manager->setupStatusBar();
        rig.menuItem(key.toUtf8().constData())->trigger();
        QCOMPARE(rig.target.calls, calls);
        // The update check comes after the windows are away.
        QCOMPARE(rig.updater.checks, key == QLatin1String("status_bar_updates_button") ? 1 : 0);
    }

    // The check mark and the icon come from the stored mode when the item is made.
    void incognitoFromTheStoredMode_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }

    void incognitoFromTheStoredMode()
    {
        QFETCH(bool, stored);
        Rig rig;
        // Stored before build, since the mode is read when the item is made.
        rig.settings.set(SettingsKeys::isIncognitoMode, stored);
        rig.build();
        rig.manager->setupStatusBar();
        QAction *incognito = rig.manager->incognitoMenuItem();
        QVERIFY(incognito->isCheckable());
        QCOMPARE(incognito->isChecked(), stored);
        QCOMPARE(rig.manager->iconPath(),
                 stored ? StatusBarManager::menuBarImageIncognito : StatusBarManager::menuBarImage);
        // Setup sets exactly one icon.
        QCOMPARE(rig.item.icons.size(), 1);

        incognito->trigger();
        // Each trigger flips the check mark, the stored mode and the icon path, and sets a new
        // icon: 2 icons, then 3.
        QCOMPARE(incognito->isChecked(), !stored);
        QCOMPARE(rig.settings.get(SettingsKeys::isIncognitoMode), !stored);
        QCOMPARE(rig.manager->iconPath(),
                 stored ? StatusBarManager::menuBarImage : StatusBarManager::menuBarImageIncognito);
        QCOMPARE(rig.item.icons.size(), 2);
        incognito->trigger();
        QCOMPARE(rig.settings.get(SettingsKeys::isIncognitoMode), stored);
        QCOMPARE(rig.item.icons.size(), 3);
    }

    void aPrimaryClickOpensTheMenu()
    {
        Rig rig;
        rig.build();
        rig.manager->setupStatusBar();
        QVERIFY(!rig.manager->menu()->isVisible());
        rig.item.click();
        // QTRY, since the menu may open only once the event loop turns.
        QTRY_VERIFY(rig.manager->menu()->isVisible());
        rig.manager->menu()->close();
    }

    // Qt does not dispatch the shortcuts of a menu that belongs to no window.
    void shortcutsWorkInTheOpenMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << QStringList{"quit"};
        QTest::newRow("Ctrl+comma") << int(Qt::Key_Comma) << QStringList{"settings"};
        // Ctrl+X matches no entry: no call is made and the menu stays open, while a matched
        // shortcut closes it.
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << QStringList{};
    }

    void shortcutsWorkInTheOpenMenu()
    {
        QFETCH(int, key);
        QFETCH(QStringList, calls);
        Rig rig;
        rig.build();
        rig.manager->setupStatusBar();
        QMenu *menu = rig.manager->menu();
        rig.item.click();
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(rig.target.calls, calls);
        QCOMPARE(menu->isVisible(), calls.isEmpty());
        menu->close();
    }

    void noTrayIsOneLineAndTheItemShowsAnyway()
    {
        Rig rig;
        // With no tray there is one line of guidance, and the item is still shown so that it can
        // appear when a tray starts.
        rig.item.trayAvailable = false;
        rig.build();
        LineCapture lines;
        rig.manager->setupStatusBar();
        QCOMPARE(lines.lines(), QStringList{QStringLiteral("no system tray found; the icon appears when one starts; "
                                                           "open the history with Super+Shift+V")});
        QCOMPARE(rig.item.shows, 1);
    }

    // The item is made with the updater's flag as it is, not enabled whatever it says.
    void updateItemTakesTheFlagAtCreation_data()
    {
        QTest::addColumn<bool>("canCheck");
        QTest::newRow("cannot check") << false;
        QTest::newRow("can check") << true;
    }

    void updateItemTakesTheFlagAtCreation()
    {
        QFETCH(bool, canCheck);
        Rig rig;
        rig.build();
        rig.updater.setCanCheckForUpdates(canCheck);
        // The flag changes after build but before setup; QTRY waits for the manager to take it,
        // and the entry made at setup must match it.
        QTRY_COMPARE(rig.manager->canCheckForUpdates(), canCheck);
        rig.manager->setupStatusBar();
        QCOMPARE(rig.manager->updateMenuItem()->isEnabled(), canCheck);
    }

    // The flag may change on the updater's own thread: the item changes on the
    // main thread, once the loop turns.
    void updateItemFollowsTheFlagOnTheMainThread()
    {
        Rig rig;
        rig.build();
        rig.manager->setupStatusBar();
        QAction *updates = rig.manager->updateMenuItem();
        QVERIFY(!updates->isEnabled());
        const QThread *mainThread = QThread::currentThread();
        const QThread *changedOn = nullptr;
        connect(updates, &QAction::enabledChanged, this, [&] { changedOn = QThread::currentThread(); });

        // The flag is set and the thread joined, yet the entry is still disabled: the change
        // reaches it only when the main loop turns inside QTRY.
        std::thread other([&] { rig.updater.setCanCheckForUpdates(true); });
        other.join();
        QVERIFY(!updates->isEnabled());
        QTRY_VERIFY(updates->isEnabled());
        // enabledChanged ran on the main thread.
        QCOMPARE(changedOn, mainThread);

        std::thread again([&] { rig.updater.setCanCheckForUpdates(false); });
        again.join();
        QTRY_VERIFY(!updates->isEnabled());
        // The manager's own flag follows the updater as well.
        QVERIFY(!rig.manager->canCheckForUpdates());
    }

    void bounceOffsets_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("offset");
        // The rows fall from 30 at progress 0 to 15 at 0.35 and 0 at 0.7, rise to 2.5 at 0.775 and
        // 5 at 0.85, and end at 0 at 1.
        QTest::newRow("start") << 0.0 << 30.0;
        QTest::newRow("half way down") << 0.35 << 15.0;
        QTest::newRow("landed") << 0.7 << 0.0;
        QTest::newRow("rising") << 0.775 << 2.5;
        QTest::newRow("top of the rebound") << 0.85 << 5.0;
        QTest::newRow("settled") << 1.0 << 0.0;
    }

    void bounceOffsets()
    {
        QFETCH(double, progress);
        QFETCH(double, offset);
        // 1 is added to both sides because QCOMPARE on doubles compares fuzzily and cannot match a
        // value against 0.
        QCOMPARE(StatusBarManager::bounceOffset(progress) + 1.0, offset + 1.0);
    }

    // A handful of frames, the plain icon last, and then nothing at all.
    void aCopyBouncesTheIconOnce()
    {
        Rig rig;
        rig.build();
        rig.manager->setupStatusBar();
        // The icon set at setup is cleared, so only the bounce's icons are counted.
        rig.item.icons.clear();
        QElapsedTimer clock;
        clock.start();
        emit rig.notifications.itemCopied();
        QVERIFY(rig.manager->isBouncing());
        QTRY_VERIFY(!rig.manager->isBouncing());
        QVERIFY(clock.elapsed() >= StatusBarManager::bounceDurationMs);
        // The last icon is the plain icon, not a frame, hence the minus one.
        const qsizetype frames = rig.item.icons.size() - 1;
        // At least 3 frames, and at most one per frame interval over the duration plus one.
        QVERIFY2(frames >= 3 && frames <= StatusBarManager::bounceDurationMs / StatusBarManager::bounceFrameIntervalMs + 1,
                 qPrintable(QString::number(frames)));
        // The pixel checks run only when the icon resource exists.
        if (QFile::exists(StatusBarManager::menuBarImage)) {
            QCOMPARE(imageOf(rig.item.icons.last()), imageOf(QIcon(StatusBarManager::menuBarImage)));
            // The first frame has the icon high above its place: out of sight.
            QVERIFY(imageOf(rig.item.icons.first()) != imageOf(QIcon(StatusBarManager::menuBarImage)));
        }
        const qsizetype shown = rig.item.icons.size();
        // After the bounce has settled, three more intervals add no icon.
        QTest::qWait(3 * StatusBarManager::bounceFrameIntervalMs);
        QCOMPARE(rig.item.icons.size(), shown);
    }

    void aCopyDuringTheBounceStartsItAgain()
    {
        Rig rig;
        rig.build();
        rig.manager->setupStatusBar();
        emit rig.notifications.itemCopied();
        QTest::qWait(StatusBarManager::bounceDurationMs / 2);
        QVERIFY(rig.manager->isBouncing());
        QElapsedTimer clock;
        clock.start();
        // The second copy, halfway through, restarts the bounce: it ends a full duration after
        // this copy, not after the remaining half.
        emit rig.notifications.itemCopied();
        QTRY_VERIFY(!rig.manager->isBouncing());
        QVERIFY(clock.elapsed() >= StatusBarManager::bounceDurationMs);
    }

    void incognitoDuringTheBounceWins()
    {
        Rig rig;
        rig.build();
        rig.manager->setupStatusBar();
        emit rig.notifications.itemCopied();
        QTest::qWait(StatusBarManager::bounceDurationMs / 3);
        // Incognito a third of the way through ends the bounce, and the last icon shown is the
        // incognito one.
        rig.manager->incognitoMenuItem()->trigger();
        QTRY_VERIFY(!rig.manager->isBouncing());
        QCOMPARE(rig.manager->iconPath(), StatusBarManager::menuBarImageIncognito);
        if (QFile::exists(StatusBarManager::menuBarImageIncognito))
            QCOMPARE(imageOf(rig.item.icons.last()), imageOf(QIcon(StatusBarManager::menuBarImageIncognito)));
    }

    void noBounceWhenTurnedOff()
    {
        Rig rig;
        // With the animation off, a copy neither bounces nor adds an icon within 100 ms.
        rig.settings.set(SettingsKeys::animateMenuBar, false);
        rig.build();
        rig.manager->setupStatusBar();
        const qsizetype shown = rig.item.icons.size();
        emit rig.notifications.itemCopied();
        QVERIFY(!rig.manager->isBouncing());
        QTest::qWait(100);
        QCOMPARE(rig.item.icons.size(), shown);
    }
};

QTEST_MAIN(TestStatusBarManager)
#include "tst_statusbarmanager.moc"
