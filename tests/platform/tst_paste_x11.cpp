/*
 * Runs the X11 paste path end to end inside an Xvfb session. A separate process shows a text field
 * as the paste target, X11PasteRig assembles the clipboard manager, active-window tracking, key
 * posting and alerts, and each case checks what text reaches the field. The cases cover the
 * keycode of 'v' under the current layout, the clipboard types offered to other programs, and
 * waiting for held modifiers before the keystroke. They also cover dropping or replacing that
 * keystroke, keymaps without Control, servers without XTEST, and focus return with no window
 * manager. cleanup releases keys and resets the layout after every case.
 */
#include "vocabulary/pasteboardtype.h"
#include "vocabulary/strings.h"
#include "platform/x11/x11display.h"
#include "support/linecapture.h"
#include "support/pastetargetwindow.h"
#include "support/x11pasterig.h"
#include "support/xvfbsession.h"

#include <QtTest>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// Builds a QByteArray from a literal with its exact length, so literals can fill ItemData entries
// directly.
QByteArray operator""_b(const char *s, size_t n) { return QByteArray(s, qsizetype(n)); }

bool xdotool(const QStringList &arguments)
{
    // True only when xdotool exits with code 0.
    return XvfbSession::run(QStringList{QStringLiteral("xdotool")} + arguments).exitCode == 0;
}

// The target field shown and made the active window, as the user left it.
bool showAndActivate(PasteTargetWindow &field)
{
    // windowactivate --sync returns once the window is active, so a following recordActiveWindow
    // sees the field.
    return field.waitUntilShown()
        && xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(field.window())});
}

// Descriptors this process holds; each X connection of its own is one.
int openFileCount()
{
    // Lists /proc/self/fd; QDir::System is needed so sockets and other non-regular descriptors are
    // counted too.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

ClipboardItemPtr entry(const ItemData &data)
{
    // Wraps the data as a new clipboard item stamped with the current UTC time, with both optional
    // fields empty.
    return std::make_shared<ClipboardItem>(data, std::nullopt, std::nullopt, QDateTime::currentDateTimeUtc());
}

} // namespace

class TestPasteX11 : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, so a case that fails with keys down or another layout does
    // not pass them on to the next.
    void cleanup()
    {
        // Keys pressed through XTest stay down after the pressing client has gone.
        xdotool({QStringLiteral("keyup"), QStringLiteral("shift"), QStringLiteral("super")});
        XvfbSession::run({QStringLiteral("setxkbmap"), QStringLiteral("us")});
    }

    void keyOfVFollowsTheCurrentLayout_data()
    {
        QTest::addColumn<QStringList>("setxkbmap");
        QTest::addColumn<quint16>("keyCode");
        QTest::addColumn<QString>("layoutName");
        // The 'v' key is keycode 9 under us and 47 under dvorak. The paste test expects the same
        // values in its posted events.
        QTest::newRow("us") << QStringList{"us"} << quint16(9) << QStringLiteral("English (US)");
        QTest::newRow("dvorak") << QStringList{"us", "-variant", "dvorak"} << quint16(47)
                                << QStringLiteral("English (Dvorak)");
    }

    void keyOfVFollowsTheCurrentLayout()
    {
        QFETCH(QStringList, setxkbmap);
        QFETCH(quint16, keyCode);
        QFETCH(QString, layoutName);
        // The mapper and layout source connect to the display the application uses, which is the
        // server that setxkbmap changes.
        const QByteArray display = X11Display::applicationDisplayName();
        QVERIFY(!display.isEmpty());
        XkbKeyCodeMapper mapper(display);
        XkbKeyboardLayoutSource layouts(display);
        // Asked once before the switch: a later answer must not be a stale one.
        QVERIFY(mapper.keyCodeForCharacter(u'v').has_value());

        QCOMPARE(XvfbSession::run(QStringList{QStringLiteral("setxkbmap")} + setxkbmap).exitCode, 0);
        // The mapper object is the same one asked before setxkbmap, so it must notice the keymap
        // change.
        QCOMPARE(mapper.keyCodeForCharacter(u'v'), std::optional<quint16>(keyCode));
        QCOMPARE(layouts.currentLayoutName(), std::optional<QString>(layoutName));
    }

    void pasteArrivesInAnotherApplication_data()
    {
        QTest::addColumn<QStringList>("setxkbmap");
        QTest::addColumn<bool>("hideHistory");
        QTest::addColumn<int>("holdModifiersMs");

        // hideHistory false leaves the history window up and active. The last row keeps Shift and
        // Super pressed for 400 ms after paste().
        QTest::newRow("us layout") << QStringList{"us"} << true << 0;
        QTest::newRow("history window left up") << QStringList{"us"} << false << 0;
        QTest::newRow("dvorak layout") << QStringList{"us", "-variant", "dvorak"} << true << 0;
        QTest::newRow("shift and super still held") << QStringList{"us"} << true << 400;
    }

    void pasteArrivesInAnotherApplication()
    {
        QFETCH(QStringList, setxkbmap);
        QFETCH(bool, hideHistory);
        QFETCH(int, holdModifiersMs);
        XvfbSession &session = XvfbSession::current();
        QCOMPARE(XvfbSession::run(QStringList{QStringLiteral("setxkbmap")} + setxkbmap).exitCode, 0);

        PasteTargetWindow field(session);
        QVERIFY(field.waitUntilShown());
        const QString window = QString::number(field.window());
        QVERIFY(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}));

        X11PasteRig rig(X11Display::applicationDisplayName());
        // With hides false, the field must still get the paste although the history window stays
        // shown.
        rig.hider.hides = hideHistory;
        // The window manager records the active window before it shows the history window.
        rig.target.recordActiveWindow();
        QCOMPARE(quint64(rig.target.previousWindow()), field.window());
        rig.history.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.history));
        QVERIFY(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                         QString::number(rig.history.winId())}));

        if (holdModifiersMs > 0)
            QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("shift"), QStringLiteral("super")}));
        // Set by the timer at the moment of release; the field's change time must come after it.
        qint64 releasedAtNs = 0;
        QTimer release;
        release.setSingleShot(true);
        connect(&release, &QTimer::timeout, this, [&] {
            releasedAtNs = PasteTargetWindow::monotonicNowNs();
            session.start({QStringLiteral("xdotool"), QStringLiteral("keyup"), QStringLiteral("shift"),
                           QStringLiteral("super")});
        });

        const QString text = QStringLiteral("pasted from the history: h\u00e9llo \u2713");
        // The RTF entry has no bytes, while HTML and plain text do; the TARGETS check below
        // depends on this split.
        const ItemData data{{PasteboardType::rtf, std::nullopt},
                            {PasteboardType::html, "<b>pasted</b>"_b},
                            {PasteboardType::string, text.toUtf8()}};
        LineCapture lines;
        rig.manager->copyToPasteboard(entry(data), false);
        rig.manager->paste();
        // The timer starts only after paste(), so the keystroke is already held back when the keys
        // come up.
        if (holdModifiersMs > 0)
            release.start(holdModifiersMs);

        QTRY_COMPARE_WITH_TIMEOUT(field.text(), text, 5000);
        // Exactly one accessibility line is logged for the paste, and it reports true.
        QCOMPARE(lines.linesStartingWith(QStringLiteral("isAccessibilityAllowed = ")),
                 QStringList{QStringLiteral("isAccessibilityAllowed = true")});
        if (holdModifiersMs > 0) {
            QVERIFY(releasedAtNs != 0);
            // The field changing after the release proves the keystroke waited for the modifiers
            // rather than going out at paste().
            QVERIFY2(field.changedAtNs() > releasedAtNs, "the keystroke did not wait for the modifiers");
        }
        const quint16 keyCode = setxkbmap.contains(QStringLiteral("dvorak")) ? 47 : 9;
        // A press and a release of the layout's 'v' keycode, both carrying 0x100008; no other
        // event may be posted.
        const QList<KeyboardEvent> expected{{keyCode, true, 0x100008}, {keyCode, false, 0x100008}};
        QCOMPARE(rig.poster.events, expected);

        // What other applications are offered: the marker and every type with bytes.
        const XvfbSession::Output targets = XvfbSession::run(
            {QStringLiteral("xclip"), QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
             QStringLiteral("-t"), QStringLiteral("TARGETS")});
        QCOMPARE(targets.exitCode, 0);
        // xclip prints one target per line; empty lines are skipped.
        const QStringList offered = QString::fromUtf8(targets.standardOutput).split(u'\n', Qt::SkipEmptyParts);
        for (const char *target : {"com.morvane.Quobble", "text/html", "text/plain", "UTF8_STRING"})
            QVERIFY2(offered.contains(QLatin1String(target)), target);
        // Neither RTF name is offered, because the RTF entry had no bytes.
        QVERIFY(!offered.contains(QStringLiteral("text/rtf")));
        QVERIFY(!offered.contains(QStringLiteral("application/rtf")));
    }

    // A lock key that is on sets a modifier bit for good; waiting for it would
    // drop every paste made with NumLock or CapsLock on.
    void lockedModifiersDoNotHoldTheKeystroke_data()
    {
        QTest::addColumn<QString>("lockKey");
        QTest::newRow("NumLock on") << QStringLiteral("Num_Lock");
        QTest::newRow("CapsLock on") << QStringLiteral("Caps_Lock");
    }

    void lockedModifiersDoNotHoldTheKeystroke()
    {
        QFETCH(QString, lockKey);
        XvfbSession &session = XvfbSession::current();
        PasteTargetWindow field(session);
        QVERIFY(showAndActivate(field));
        X11PasteRig rig(X11Display::applicationDisplayName());
        rig.target.recordActiveWindow();

        QVERIFY(xdotool({QStringLiteral("key"), lockKey}));
        // The guard presses the lock key again on the way out, even when a check fails, so the
        // lock does not stay on for later cases.
        const auto lockOff = qScopeGuard([&] { xdotool({QStringLiteral("key"), lockKey}); });
        rig.manager->copyToPasteboard(entry({{PasteboardType::string, "locked"_b}}), true);
        QElapsedTimer clock;
        clock.start();
        rig.manager->paste();
        // The wait is longer than the modifier timeout, so a late paste fails on the clock check
        // below rather than here.
        QTRY_COMPARE_WITH_TIMEOUT(field.text(), QStringLiteral("locked"), X11PasteTarget::modifierTimeoutMs + 2000);
        // Arriving before modifierTimeoutMs shows the lock bit was not waited on.
        QVERIFY(clock.elapsed() < X11PasteTarget::modifierTimeoutMs);
    }

    void keystrokeIsDroppedWhenModifiersStayDown()
    {
        XvfbSession &session = XvfbSession::current();
        PasteTargetWindow field(session);
        QVERIFY(showAndActivate(field));
        X11PasteRig rig(X11Display::applicationDisplayName());
        rig.target.recordActiveWindow();

        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("shift")}));
        LineCapture lines;
        rig.manager->copyToPasteboard(entry({{PasteboardType::string, "never typed"_b}}), true);
        rig.manager->paste();
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(
            lines.lines().contains(QStringLiteral("paste keystroke not sent: modifier keys still held after 2000 ms")),
            X11PasteTarget::modifierTimeoutMs + 1000);
        // The keystroke is dropped only after the full timeout, never early.
        QVERIFY(clock.elapsed() >= X11PasteTarget::modifierTimeoutMs);
        QVERIFY(!rig.target.isWaiting());
        QVERIFY(rig.poster.events.isEmpty());

        // Released afterwards, nothing arrives late.
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("shift")}));
        // Gives any late keystroke 300 ms to land before the field is checked.
        QTest::qWait(300);
        QCOMPARE(field.text(), QString());
    }

    // The program quits (its clipboard manager goes) while the keystroke waits
    // for the modifiers: nothing is typed later, and no X connection stays open.
    void quittingWhileAKeystrokeWaits()
    {
        XvfbSession &session = XvfbSession::current();
        PasteTargetWindow field(session);
        QVERIFY(showAndActivate(field));
        const int openBefore = openFileCount();
        {
            X11PasteRig rig(X11Display::applicationDisplayName());
            // Measured after the rig is built, so only the descriptors opened by the waiting
            // keystroke are compared.
            const int openWithRig = openFileCount(); // the pasteboard reads on a connection of its own
            rig.target.recordActiveWindow();
            QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("shift"), QStringLiteral("super")}));
            rig.manager->copyToPasteboard(entry({{PasteboardType::string, "too late"_b}}), true);
            rig.manager->paste();
            QTRY_VERIFY(rig.target.isWaiting());
            // Waiting opens at least one more descriptor, which must be closed once the manager
            // goes.
            QVERIFY(openFileCount() > openWithRig);
            // Destroying the manager must end the wait and close what the wait opened.
            rig.manager.reset();
            QTRY_VERIFY(!rig.target.isWaiting());
            QCOMPARE(openFileCount(), openWithRig);
            QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("shift"), QStringLiteral("super")}));
            QTest::qWait(200);
            QVERIFY(rig.poster.events.isEmpty());
        }
        // Once the rig is gone, every descriptor it opened is closed too.
        QCOMPARE(openFileCount(), openBefore);
        QCOMPARE(field.text(), QString());
    }

    void newerPasteReplacesAWaitingKeystroke()
    {
        XvfbSession &session = XvfbSession::current();
        PasteTargetWindow field(session);
        QVERIFY(showAndActivate(field));
        X11PasteRig rig(X11Display::applicationDisplayName());
        rig.target.recordActiveWindow();

        // Held as after the history hot key (Super alone would open icewm's menu on release).
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("shift"), QStringLiteral("super")}));
        rig.manager->copyToPasteboard(entry({{PasteboardType::string, "first"_b}}), true);
        rig.manager->paste();
        // The 100 ms gaps let the first paste start waiting before the second one replaces it.
        QTest::qWait(100);
        rig.manager->copyToPasteboard(entry({{PasteboardType::string, "second"_b}}), true);
        rig.manager->paste();
        QTest::qWait(100);
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("shift"), QStringLiteral("super")}));

        QTRY_COMPARE_WITH_TIMEOUT(field.text(), QStringLiteral("second"), 5000);
        QTest::qWait(300);
        // One keystroke: the field shows the text once, not twice.
        QCOMPARE(field.text(), QStringLiteral("second"));
        // Two events, one press and one release, show only the second paste's keystroke was
        // posted.
        QCOMPARE(rig.poster.events.size(), 2);
    }

    // Ctrl+V needs a key that gives Control. Without Control_L the right one
    // stands in; without either, pressing V alone would type a letter into the
    // user's text, so nothing is sent.
    void controlKeyOfTheKeymap_data()
    {
        QTest::addColumn<QList<unsigned long>>("removed");
        QTest::addColumn<QString>("arrives");
        QTest::newRow("no Control_L") << QList<unsigned long>{XK_Control_L} << QStringLiteral("needs ctrl");
        QTest::newRow("no Control key") << QList<unsigned long>{XK_Control_L, XK_Control_R} << QString();
    }

    void controlKeyOfTheKeymap()
    {
        QFETCH(QList<unsigned long>, removed);
        QFETCH(QString, arrives);
        XvfbSession &session = XvfbSession::current();
        PasteTargetWindow field(session);
        QVERIFY(showAndActivate(field));
        {
            // A separate connection rewrites the keymap before the rig is built, so the rig reads
            // the changed map.
            X11Display display(X11Display::applicationDisplayName());
            QVERIFY(display);
            for (const KeySym control : removed) {
                KeySym none = NoSymbol;
                const KeyCode code = XKeysymToKeycode(display.get(), control);
                QVERIFY(code != 0);
                // Replaces the key's single keysym with NoSymbol, so that Control keysym no longer
                // has a key.
                XChangeKeyboardMapping(display.get(), code, 1, &none, 1);
            }
            // Flushes the change to the server before this connection closes at the end of the
            // scope.
            XSync(display.get(), False);
        }
        X11PasteRig rig(X11Display::applicationDisplayName());
        rig.target.recordActiveWindow();

        LineCapture lines;
        rig.manager->copyToPasteboard(entry({{PasteboardType::string, "needs ctrl"_b}}), true);
        rig.manager->paste();
        // The poster records a press and a release in both rows. Without any Control key, the log
        // line shows they were not posted.
        QTRY_COMPARE(rig.poster.events.size(), 2);
        if (arrives.isEmpty()) {
            QTest::qWait(300);
            QVERIFY(lines.lines().contains(
                QStringLiteral("key event not posted: the keymap has no key for one of its modifiers")));
        }
        // An empty arrives value means the field must stay empty.
        QTRY_COMPARE_WITH_TIMEOUT(field.text(), arrives, 5000);
    }

    void withoutXTestNothingIsPosted()
    {
        // A second server, started without the extension (it sets DISPLAY for itself).
        const QByteArray ownDisplay = qgetenv("DISPLAY");
        XvfbSession bare(XvfbSession::Options{false, {QStringLiteral("-extension"), QStringLiteral("XTEST")}});
        qputenv("DISPLAY", ownDisplay);
        QVERIFY2(bare.ok(), qPrintable(bare.error()));

        X11PasteRig rig(bare.display().toLocal8Bit());
        // The probe reports the missing extension, and the permission check follows it.
        QCOMPARE(rig.access.probe(), XTestEventPostingAccess::Answer::noExtension);
        QVERIFY(!rig.permissions.isAccessibilityAllowed());

        LineCapture lines;
        rig.manager->copyToPasteboard(entry({{PasteboardType::string, "by hand"_b}}), true);
        rig.manager->paste();
        QCOMPARE(lines.linesStartingWith(QStringLiteral("isAccessibilityAllowed = ")),
                 QStringList{QStringLiteral("isAccessibilityAllowed = false")});
        // No alert appears right after paste(); it comes on a later turn.
        QVERIFY(rig.alerts.shownAlerts().isEmpty());

        // The first request of the process says what is missing, on a later turn.
        QTRY_COMPARE(rig.alerts.shownAlerts().size(), 1);
        QCOMPARE(rig.alerts.shownAlerts().at(0).messageText, Strings::text("event_access_message"));
        QCOMPARE(rig.alerts.shownAlerts().at(0).informativeText, Strings::text("event_access_no_xtest_description"));

        // The next one is the program's alert, with the help page.
        rig.manager->paste();
        QTRY_COMPARE(rig.alerts.shownAlerts().size(), 2);
        QCOMPARE(rig.alerts.shownAlerts().at(1).messageText, Strings::text("dialog_message"));
        QTest::qWait(100);
        QVERIFY(rig.poster.events.isEmpty());

        // The poster itself refuses that server too.
        lines.clear();
        // Posting directly to the bare server is refused with a log line of its own.
        rig.xtest.post({9, true, 0x100008});
        QCOMPARE(lines.lines(), QStringList{QStringLiteral("key event not posted: the X server has no XTEST extension")});
    }

    void withoutAnX11DisplayNothingIsGranted()
    {
        ScriptedAlertPresenter alerts;
        XTestEventPostingAccess access(QByteArray(), alerts);
        QCOMPARE(access.probe(), XTestEventPostingAccess::Answer::noDisplay);
        access.request();
        // The alert appears on a later turn, so the count is awaited.
        QTRY_COMPARE(alerts.shownAlerts().size(), 1);
        QCOMPARE(alerts.shownAlerts().at(0).informativeText, Strings::text("event_access_no_display_description"));
    }

    // Last: the window manager does not come back.
    void focusReturnsWithoutAWindowManager()
    {
        XvfbSession &session = XvfbSession::current();
        session.stopWindowManager();
        PasteTargetWindow field(session);
        QVERIFY(field.waitUntilShown());
        // With the window manager stopped, windowfocus sets input focus directly in place of
        // windowactivate.
        QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(field.window())}));

        X11PasteRig rig(X11Display::applicationDisplayName());
        // The history window stays shown, so the rig itself must return focus to the field.
        rig.hider.hides = false;
        rig.target.recordActiveWindow();
        QCOMPARE(quint64(rig.target.previousWindow()), field.window());
        rig.history.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.history));
        QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(rig.history.winId())}));

        rig.manager->copyToPasteboard(entry({{PasteboardType::string, "no manager"_b}}), true);
        rig.manager->paste();
        QTRY_COMPARE_WITH_TIMEOUT(field.text(), QStringLiteral("no manager"), 5000);
    }
};

int main(int argc, char **argv)
{
    // Started in target mode, the binary shows the paste target field instead of running tests.
    if (PasteTargetWindow::isTargetMode(argc, argv))
        return PasteTargetWindow::runTarget(argc, argv);
    // Otherwise Xvfb is started with default options and the tests run inside it, under a
    // QApplication because the rig shows widgets.
    return XvfbSession::main(argc, argv, XvfbSession::Options{}, [](int testArgc, char **testArgv) {
        QApplication app(testArgc, testArgv);
        TestPasteX11 tests;
        return QTest::qExec(&tests, testArgc, testArgv);
    });
}

#include "tst_paste_x11.moc"
