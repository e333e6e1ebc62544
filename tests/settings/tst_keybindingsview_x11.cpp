#include "core/settings.h"
#include "core/systemappbridge.h"
#include "platform/memory/memorysettingsbackend.h"
#include "platform/memory/memoryworkspace.h"
#include "platform/memory/scriptedalertpresenter.h"
#include "platform/qt/qtshortcutkeyreader.h"
#include "platform/x11/x11hotkeyregistrar.h"
#include "settings/keybindingsview.h"
#include "settings/shortcutrecorder.h"
#include "support/foreignclient.h"
#include "support/xvfbsession.h"
#include "vocabulary/strings.h"

#include <QtTest>

using Shortcut = HotKeyRegistrar::Shortcut;

namespace {

const QString activate = QStringLiteral("activate");

// Keycodes and modifier bits of the server's default (evdev, US) keymap.
constexpr int keyV = 55, keyK = 45;
constexpr unsigned shift = 0x1, alt = 0x8, super = 0x40;

void xdotool(const QStringList &arguments)
{
    const XvfbSession::Output out = XvfbSession::run(QStringList{QStringLiteral("xdotool")} + arguments);
    QVERIFY2(out.exitCode == 0, out.standardError.constData());
}

} // namespace

// The pane on the real keyboard: keys typed by xdotool reach X11 as a user's do,
// through the window manager and the registrar's grabs.
class TestKeyBindingsViewX11 : public QObject
{
    Q_OBJECT

private slots:
    void recordsTheShortcutInsteadOfActing();
    void chordOfTheWindowManagerIsRefusedByName();
};

void TestKeyBindingsViewX11::recordsTheShortcutInsteadOfActing()
{
    MemorySettingsBackend store;
    MemoryWorkspace workspace;
    SystemAppBridge bridge(workspace);
    Settings settings(store, bridge);
    X11HotKeyRegistrar hotKeys(store);
    QVERIFY(hotKeys.isAvailable());
    QtShortcutKeyReader keys;
    ScriptedAlertPresenter alerts;
    QObject context;
    int activations = 0;
    hotKeys.onKeyUp(activate, &context, [&] { ++activations; });

    KeyBindingsView view(settings, hotKeys, keys, alerts);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    ForeignClient other;
    QTRY_VERIFY(other.heldElsewhere(keyV, super | shift));

    // Recording: our grab is gone at once, so the chord comes to the recorder and
    // another program could take the combination meanwhile.
    ShortcutRecorder *recorder = view.recorder(activate);
    QTest::mouseClick(recorder, Qt::LeftButton, {}, QPoint(10, recorder->height() / 2));
    QVERIFY(recorder->isRecording());
    QVERIFY(!other.heldElsewhere(keyV, super | shift));
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")});
    QTRY_VERIFY(!recorder->isRecording());
    QCOMPARE(recorder->text(), QStringLiteral("Super+Shift+V"));
    QCOMPARE(store.value(activate)->toString(), QStringLiteral("9:0x120000"));
    QVERIFY(recorder->message().isEmpty());
    QCOMPARE(activations, 0);
    QTRY_VERIFY(other.heldElsewhere(keyV, super | shift));

    // A new chord: it acts once, on release, and the old one no longer does.
    QTest::mouseClick(recorder, Qt::LeftButton, {}, QPoint(10, recorder->height() / 2));
    QVERIFY(recorder->isRecording());
    xdotool({QStringLiteral("key"), QStringLiteral("super+alt+k")});
    QTRY_VERIFY(!recorder->isRecording());
    QCOMPARE(recorder->text(), QStringLiteral("Super+Alt+K"));
    QCOMPARE(hotKeys.shortcut(activate), (Shortcut{40, 0x180000}));
    QTRY_VERIFY(other.heldElsewhere(keyK, super | alt));
    QVERIFY(!other.heldElsewhere(keyV, super | shift));

    xdotool({QStringLiteral("keydown"), QStringLiteral("super+alt+k")});
    QTest::qWait(200);
    QCOMPARE(activations, 0);
    xdotool({QStringLiteral("keyup"), QStringLiteral("k")});
    xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("alt")});
    QTRY_COMPARE(activations, 1);
    // Keys arrive in order: once the second Super+Alt+K has acted, a Super+Shift+V
    // typed before it would have too.
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")});
    xdotool({QStringLiteral("key"), QStringLiteral("super+alt+k")});
    QTRY_COMPARE(activations, 2);
    QTest::qWait(100);
    QCOMPARE(activations, 2);
}

// icewm grabs Alt+Tab. Holding the keyboard while it records, the recorder still
// gets the chord, and the registrar refuses it as taken by another program
// instead of storing a shortcut that would never fire. The keyboard is free again
// afterwards: the window manager's chord works.
void TestKeyBindingsViewX11::chordOfTheWindowManagerIsRefusedByName()
{
    MemorySettingsBackend store;
    MemoryWorkspace workspace;
    SystemAppBridge bridge(workspace);
    Settings settings(store, bridge);
    X11HotKeyRegistrar hotKeys(store);
    QtShortcutKeyReader keys;
    ScriptedAlertPresenter alerts;
    QObject context;
    hotKeys.onKeyUp(activate, &context, [] {});
    KeyBindingsView view(settings, hotKeys, keys, alerts);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));

    ShortcutRecorder *recorder = view.recorder(activate);
    QTest::mouseClick(recorder, Qt::LeftButton, {}, QPoint(10, recorder->height() / 2));
    QVERIFY(recorder->isRecording());
    QCOMPARE(QWidget::keyboardGrabber(), recorder);
    xdotool({QStringLiteral("key"), QStringLiteral("alt+Tab")});
    QTRY_VERIFY(!recorder->isRecording());
    QCOMPARE(recorder->message(), Strings::text("shortcut_refused_held_elsewhere").arg(QStringLiteral("Alt+Tab")));
    QCOMPARE(hotKeys.shortcut(activate), (Shortcut{9, 0x120000}));
    QVERIFY(!store.value(activate));
    QCOMPARE(QWidget::keyboardGrabber(), nullptr);
}

QUOBBLE_X11_TEST_MAIN(TestKeyBindingsViewX11)
#include "tst_keybindingsview_x11.moc"
