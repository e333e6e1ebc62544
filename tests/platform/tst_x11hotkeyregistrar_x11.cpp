#include "platform/memory/memorysettingsbackend.h"
#include "platform/x11/x11display.h"
#include "platform/x11/x11hotkeyregistrar.h"
#include "platform/keys/x11keypositions.h"
#include "support/foreignclient.h"
#include "support/linecapture.h"
#include "support/xvfbsession.h"

#include <QKeyEvent>
#include <QThread>
#include <QWidget>
#include <QtTest/QtTest>
#include <memory>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#undef Status
#undef KeyPress
#undef KeyRelease

using Shortcut = HotKeyRegistrar::Shortcut;

namespace {

const QString activate = QStringLiteral("activate");
const QString quickPaste1 = QStringLiteral("quickPaste1");
const QString quickPaste2 = QStringLiteral("quickPaste2");
const QString quickPaste3 = QStringLiteral("quickPaste3");

// Keycodes and modifier bits of the server's default (evdev, US) keymap.
constexpr int keyV = 55, keyX = 53, keyE = 26, keyB = 56;
constexpr unsigned shift = 0x1, capsLock = 0x2, alt = 0x8, super = 0x40;

void xdotool(const QStringList &arguments)
{
    const XvfbSession::Output out = XvfbSession::run(QStringList{QStringLiteral("xdotool")} + arguments);
    QVERIFY2(out.exitCode == 0, out.standardError.constData());
}

// Turns a lock on for the life of the object; it goes off again even when a check fails.
class LockOn
{
public:
    explicit LockOn(const QString &key) : m_key(key)
    {
        if (!m_key.isEmpty())
            XvfbSession::run({QStringLiteral("xdotool"), QStringLiteral("key"), m_key});
    }
    ~LockOn()
    {
        if (!m_key.isEmpty())
            XvfbSession::run({QStringLiteral("xdotool"), QStringLiteral("key"), m_key});
    }
    LockOn(const LockOn &) = delete;
    LockOn &operator=(const LockOn &) = delete;

private:
    QString m_key;
};

// The keys whose presses reach a window.
class KeyCounter : public QObject
{
public:
    QList<int> pressed;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            pressed.append(static_cast<QKeyEvent *>(event)->key());
        return QObject::eventFilter(watched, event);
    }
};

// Moves the Super keys from Mod4 to Mod3 for the life of the object, as xmodmap would.
class SuperOnMod3
{
public:
    SuperOnMod3() : m_display(XvfbSession::current().display().toLocal8Bit()) { m_ok = move(Mod4MapIndex, Mod3MapIndex); }
    ~SuperOnMod3() { move(Mod3MapIndex, Mod4MapIndex); }
    SuperOnMod3(const SuperOnMod3 &) = delete;
    SuperOnMod3 &operator=(const SuperOnMod3 &) = delete;
    bool ok() const { return m_ok; }

private:
    bool move(int from, int to)
    {
        Display *d = m_display.get();
        if (!d)
            return false;
        XModifierKeymap *map = XGetModifierMapping(d);
        for (const KeySym sym : {KeySym(XK_Super_L), KeySym(XK_Super_R)}) {
            const KeyCode key = XKeysymToKeycode(d, sym);
            map = XDeleteModifiermapEntry(map, key, from);
            map = XInsertModifiermapEntry(map, key, to);
        }
        const int result = XSetModifierMapping(d, map); // MappingBusy while a modifier is down
        XFreeModifiermap(map);
        XSync(d, False);
        return result == MappingSuccess;
    }

    X11Display m_display;
    bool m_ok = false;
};

// Lets queued grab changes and key events through.
void settle(int ms = 100)
{
    QTest::qWait(ms);
}

} // namespace

class TestX11HotKeyRegistrar : public QObject
{
    Q_OBJECT

private slots:
    void keyPositionsMatchTheKeymap_data();
    void keyPositionsMatchTheKeymap();
    void firesOnceOnRelease_data();
    void firesOnceOnRelease();
    void firesWhileOwnWindowHasFocus();
    void quickPasteKeysFollowEnabledState();
    void disabledNameNeverGrabs();
    void conflictIsReportedAndOthersWork_data();
    void conflictIsReportedAndOthersWork();
    void twoNamesOnOneCombination();
    void recordedShortcutTakesEffectAtOnce();
    void keymapChangeKeepsShortcutsOnTheirPositions();
    void modifierMapChangeRegrabs();
    void handlerDroppedWithItsContext();
    void suspensionReleasesEveryGrabAtOnce();
    void explicitNoneGrabsNothing();
    void combinationHeldElsewhereIsRefused();
    void describesKeysOfTheCurrentLayout();
};

// The shortcuts name positions: under the US layout the table's keycodes carry the
// letters and digits the virtual key codes are named after.
void TestX11HotKeyRegistrar::keyPositionsMatchTheKeymap_data()
{
    QTest::addColumn<int>("virtualKeyCode");
    QTest::addColumn<qulonglong>("keysym");
    const struct
    {
        int code;
        KeySym sym;
    } keys[] = {
        {0x00, XK_a}, {0x01, XK_s}, {0x02, XK_d}, {0x03, XK_f}, {0x04, XK_h}, {0x05, XK_g}, {0x06, XK_z},
        {0x07, XK_x}, {0x08, XK_c}, {0x09, XK_v}, {0x0B, XK_b}, {0x0C, XK_q}, {0x0D, XK_w}, {0x0E, XK_e},
        {0x0F, XK_r}, {0x10, XK_y}, {0x11, XK_t}, {0x1F, XK_o}, {0x20, XK_u}, {0x22, XK_i}, {0x23, XK_p},
        {0x25, XK_l}, {0x26, XK_j}, {0x28, XK_k}, {0x2D, XK_n}, {0x2E, XK_m}, {0x12, XK_1}, {0x13, XK_2},
        {0x14, XK_3}, {0x15, XK_4}, {0x17, XK_5}, {0x16, XK_6}, {0x1A, XK_7}, {0x1C, XK_8}, {0x19, XK_9},
        {0x1D, XK_0}, {0x24, XK_Return}, {0x30, XK_Tab}, {0x31, XK_space}, {0x33, XK_BackSpace},
        {0x35, XK_Escape}, {0x7A, XK_F1}, {0x60, XK_F5}, {0x6F, XK_F12}, {0x7B, XK_Left}, {0x7E, XK_Up},
        {0x73, XK_Home}, {0x75, XK_Delete}, {0x2B, XK_comma}, {0x32, XK_grave},
    };
    for (const auto &k : keys)
        QTest::newRow(XKeysymToString(k.sym)) << k.code << qulonglong(k.sym);
}

void TestX11HotKeyRegistrar::keyPositionsMatchTheKeymap()
{
    QFETCH(int, virtualKeyCode);
    QFETCH(qulonglong, keysym);
    X11Display display(XvfbSession::current().display().toLocal8Bit());
    QVERIFY(display);
    const std::optional<int> keycode = X11KeyPositions::x11KeyCode(quint16(virtualKeyCode));
    QVERIFY(keycode);
    QCOMPARE(*keycode, int(XKeysymToKeycode(display.get(), KeySym(keysym))));
}

// Press, hold, release: one call, on the release, on the main thread, whether or
// not a lock is on and however long the key is held (auto-repeat included).
void TestX11HotKeyRegistrar::firesOnceOnRelease_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<QString>("lock");
    QTest::newRow("tap") << 0 << QString();
    QTest::newRow("hold 0.3 s") << 300 << QString();
    QTest::newRow("hold 1.2 s") << 1200 << QString();
    QTest::newRow("hold 1.2 s, NumLock on") << 1200 << QStringLiteral("Num_Lock");
    QTest::newRow("hold 0.3 s, CapsLock on") << 300 << QStringLiteral("Caps_Lock");
}

void TestX11HotKeyRegistrar::firesOnceOnRelease()
{
    QFETCH(int, holdMs);
    QFETCH(QString, lock);

    MemorySettingsBackend store;
    X11HotKeyRegistrar registrar(store);
    QVERIFY(registrar.isAvailable());
    QObject context;
    int calls = 0;
    bool onMainThread = true;
    registrar.onKeyUp(activate, &context, [&] {
        ++calls;
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
    });
    settle();
    const LockOn lockOn(lock);

    if (holdMs == 0) {
        // xdotool lets Shift and Super go before V: the release carries no modifiers.
        xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")});
    } else {
        xdotool({QStringLiteral("keydown"), QStringLiteral("super+shift+v")});
        settle(holdMs);
        QCOMPARE(calls, 0);
        xdotool({QStringLiteral("keyup"), QStringLiteral("v")});
        xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("shift")});
    }
    QTRY_COMPARE(calls, 1);
    settle(300);
    QCOMPARE(calls, 1);
    QVERIFY(onMainThread);
}

// With one of the program's own windows focused the shortcut still comes to the
// registrar, and the window never sees the key.
void TestX11HotKeyRegistrar::firesWhileOwnWindowHasFocus()
{
    MemorySettingsBackend store;
    X11HotKeyRegistrar registrar(store);
    QObject context;
    int calls = 0;
    registrar.onKeyUp(activate, &context, [&] { ++calls; });

    QWidget window;
    window.setWindowTitle(QStringLiteral("focused"));
    window.resize(200, 100);
    KeyCounter keys;
    window.installEventFilter(&keys);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    settle();

    xdotool({QStringLiteral("keydown"), QStringLiteral("super+shift+v")});
    settle(300);
    xdotool({QStringLiteral("keyup"), QStringLiteral("v")});
    xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("shift")});
    QTRY_COMPARE(calls, 1);
    settle(200);
    QCOMPARE(calls, 1);

    // The window still gets ordinary keys; the shortcut's V never reached it.
    xdotool({QStringLiteral("key"), QStringLiteral("w")});
    QTRY_VERIFY(keys.pressed.contains(Qt::Key_W));
    QVERIFY(!keys.pressed.contains(Qt::Key_V));
    QVERIFY(window.isActiveWindow());
}

void TestX11HotKeyRegistrar::quickPasteKeysFollowEnabledState()
{
    MemorySettingsBackend store;
    X11HotKeyRegistrar registrar(store);
    ForeignClient other;
    QObject context;
    int pastes = 0;
    for (const QString &name : {quickPaste1, quickPaste2, quickPaste3})
        registrar.onKeyUp(name, &context, [&] { ++pastes; });
    for (const QString &name : {quickPaste1, quickPaste2, quickPaste3})
        registrar.setEnabled(name, false);
    settle();

    // Off: the combination stays with the other programs and does nothing here.
    QVERIFY(!other.heldElsewhere(keyX, super | shift));
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+x")});
    settle(300);
    QCOMPARE(pastes, 0);

    registrar.setEnabled(quickPaste1, true);
    settle();
    QVERIFY(other.heldElsewhere(keyX, super | shift));
    QVERIFY(other.heldElsewhere(keyX, super | shift | capsLock));
    QVERIFY(!other.heldElsewhere(keyE, super | shift));
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+x")});
    QTRY_COMPARE(pastes, 1);
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+e")});
    settle(300);
    QCOMPARE(pastes, 1);

    // Off again: the grab is given back.
    registrar.setEnabled(quickPaste1, false);
    settle();
    QVERIFY(!other.heldElsewhere(keyX, super | shift));
    QVERIFY(!other.heldElsewhere(keyX, super | shift | capsLock));
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+x")});
    settle(300);
    QCOMPARE(pastes, 1);
}

// Registered and switched off in the same turn (quick paste off at start): the
// combination is never taken, so a program holding it causes no complaint.
void TestX11HotKeyRegistrar::disabledNameNeverGrabs()
{
    ForeignClient other;
    QCOMPARE(other.grab(keyX, super | shift), 0);
    LineCapture lines;
    {
        MemorySettingsBackend store;
        X11HotKeyRegistrar registrar(store);
        QObject context;
        registrar.onKeyUp(quickPaste1, &context, [] {});
        registrar.setEnabled(quickPaste1, false);
        settle();
    }
    QCOMPARE(lines.lines(), QStringList{});
    other.ungrab(keyX, super | shift);
}

// Another client holds Super+Shift+X (all of it, or only its CapsLock variant):
// one line names the shortcut, the registrar takes none of its variants, and the
// other shortcuts work.
void TestX11HotKeyRegistrar::conflictIsReportedAndOthersWork_data()
{
    QTest::addColumn<unsigned>("heldVariant");
    QTest::newRow("plain") << 0u;
    QTest::newRow("CapsLock variant only") << capsLock;
}

void TestX11HotKeyRegistrar::conflictIsReportedAndOthersWork()
{
    QFETCH(unsigned, heldVariant);
    ForeignClient other;
    QCOMPARE(other.grab(keyX, super | shift | heldVariant), 0);

    LineCapture lines;
    MemorySettingsBackend store;
    X11HotKeyRegistrar registrar(store);
    QObject context;
    int activations = 0, first = 0, second = 0;
    registrar.onKeyUp(activate, &context, [&] { ++activations; });
    registrar.onKeyUp(quickPaste1, &context, [&] { ++first; });
    registrar.onKeyUp(quickPaste2, &context, [&] { ++second; });
    settle();
    const QStringList expected{
        QStringLiteral("hot key quickPaste1 (Super+Shift+X) is held by another program; it will not work")};
    QCOMPARE(lines.lines(), expected);

    // None of the variants stays taken by a half-done grab.
    if (heldVariant != 0)
        QVERIFY(!other.heldElsewhere(keyX, super | shift));

    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+x")});
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")});
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+e")});
    QTRY_COMPARE(activations, 1);
    QTRY_COMPARE(second, 1);
    settle(200);
    QCOMPARE(first, 0);

    // Later changes retry without repeating the line.
    registrar.setEnabled(quickPaste3, false);
    settle();
    QCOMPARE(lines.lines(), expected);

    // Once the other program lets go, the next change takes the shortcut.
    other.ungrab(keyX, super | shift | heldVariant);
    registrar.setEnabled(quickPaste3, true);
    settle();
    QVERIFY(other.heldElsewhere(keyX, super | shift));
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+x")});
    QTRY_COMPARE(first, 1);
    QCOMPARE(lines.lines(), expected);
}

// Only a hand-edited settings file can put two names on one combination: they
// share one grab.
void TestX11HotKeyRegistrar::twoNamesOnOneCombination()
{
    MemorySettingsBackend store;
    store.setValue(quickPaste2, QStringLiteral("9:0x120000"));
    X11HotKeyRegistrar registrar(store);
    ForeignClient other;
    LineCapture lines;
    QObject context;
    int activations = 0, pastes = 0;
    registrar.onKeyUp(activate, &context, [&] { ++activations; });
    registrar.onKeyUp(quickPaste2, &context, [&] { ++pastes; });
    settle();
    QCOMPARE(lines.lines(), QStringList{});
    QVERIFY(!other.heldElsewhere(keyE, super | shift));

    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")});
    QTRY_COMPARE(activations, 1);
    QTRY_COMPARE(pastes, 1);

    // Switching one name off keeps the other's grab.
    registrar.setEnabled(quickPaste2, false);
    settle();
    QVERIFY(other.heldElsewhere(keyV, super | shift));
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")});
    QTRY_COMPARE(activations, 2);
    settle(200);
    QCOMPARE(pastes, 1);

    // The last one off gives the combination back.
    registrar.setEnabled(activate, false);
    settle();
    QVERIFY(!other.heldElsewhere(keyV, super | shift));
}

void TestX11HotKeyRegistrar::recordedShortcutTakesEffectAtOnce()
{
    MemorySettingsBackend store;
    X11HotKeyRegistrar registrar(store);
    ForeignClient other;
    QObject context;
    int calls = 0;
    registrar.onKeyUp(activate, &context, [&] { ++calls; });
    settle();
    QVERIFY(other.heldElsewhere(keyV, super | shift));

    // Option-Command-B: Super+Alt+B.
    QVERIFY(registrar.setShortcut(activate, Shortcut{11, 0x180000}).ok());
    settle();
    QVERIFY(!other.heldElsewhere(keyV, super | shift));
    QVERIFY(other.heldElsewhere(keyB, super | alt));
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")});
    settle(200);
    QCOMPARE(calls, 0);
    xdotool({QStringLiteral("key"), QStringLiteral("super+alt+b")});
    QTRY_COMPARE(calls, 1);

    QCOMPARE(registrar.reset({activate}), QList<HotKeyRegistrar::Blocked>{});
    settle();
    QVERIFY(other.heldElsewhere(keyV, super | shift));
    QVERIFY(!other.heldElsewhere(keyB, super | alt));
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")});
    QTRY_COMPARE(calls, 2);
}

// A layout switch re-reads the keymap; the shortcuts keep their positions and each
// release still counts once. Command-Shift-Q (position of Q) is typed as A in French.
void TestX11HotKeyRegistrar::keymapChangeKeepsShortcutsOnTheirPositions()
{
    MemorySettingsBackend store;
    X11HotKeyRegistrar registrar(store);
    QVERIFY(registrar.setShortcut(quickPaste1, Shortcut{12, 0x120000}).ok());
    QObject context;
    int activations = 0, pastes = 0;
    registrar.onKeyUp(activate, &context, [&] { ++activations; });
    registrar.onKeyUp(quickPaste1, &context, [&] { ++pastes; });
    settle();

    QCOMPARE(XvfbSession::run({QStringLiteral("setxkbmap"), QStringLiteral("fr")}).exitCode, 0);
    settle(300);
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+a")});
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")});
    QTRY_COMPARE(pastes, 1);
    QTRY_COMPARE(activations, 1);

    QCOMPARE(XvfbSession::run({QStringLiteral("setxkbmap"), QStringLiteral("us")}).exitCode, 0);
    settle(300);
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+q")});
    QTRY_COMPARE(pastes, 2);
    settle(300);
    QCOMPARE(pastes, 2);
    QCOMPARE(activations, 1);
}

// Super moved to another modifier bit: the grabs follow, and once it is back they
// follow again.
void TestX11HotKeyRegistrar::modifierMapChangeRegrabs()
{
    MemorySettingsBackend store;
    X11HotKeyRegistrar registrar(store);
    ForeignClient other;
    QObject context;
    int calls = 0;
    registrar.onKeyUp(activate, &context, [&] { ++calls; });
    settle();
    {
        const SuperOnMod3 moved;
        QVERIFY(moved.ok());
        settle(300);
        constexpr unsigned mod3 = 0x20;
        QVERIFY(other.heldElsewhere(keyV, mod3 | shift));
        QVERIFY(!other.heldElsewhere(keyV, super | shift));
        xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")});
        QTRY_COMPARE(calls, 1);
    }
    settle(300);
    QVERIFY(other.heldElsewhere(keyV, super | shift));
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")});
    QTRY_COMPARE(calls, 2);
    settle(200);
    QCOMPARE(calls, 2);
}

void TestX11HotKeyRegistrar::handlerDroppedWithItsContext()
{
    MemorySettingsBackend store;
    X11HotKeyRegistrar registrar(store);
    ForeignClient other;
    auto context = std::make_unique<QObject>();
    int calls = 0;
    registrar.onKeyUp(activate, context.get(), [&] { ++calls; });
    settle();
    QVERIFY(other.heldElsewhere(keyV, super | shift));

    context.reset();
    settle();
    QVERIFY(!other.heldElsewhere(keyV, super | shift));
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")});
    settle(300);
    QCOMPARE(calls, 0);
}

// Suspending lets every combination go before it returns, so another client can
// take it at once; nothing fires meanwhile, and resuming takes back what is wanted.
void TestX11HotKeyRegistrar::suspensionReleasesEveryGrabAtOnce()
{
    MemorySettingsBackend store;
    X11HotKeyRegistrar registrar(store);
    ForeignClient other;
    QObject context;
    int activations = 0, pastes = 0;
    registrar.onKeyUp(activate, &context, [&] { ++activations; });
    registrar.onKeyUp(quickPaste1, &context, [&] { ++pastes; });
    registrar.setEnabled(quickPaste2, false);
    settle();
    QVERIFY(other.heldElsewhere(keyV, super | shift));

    registrar.setSuspended(true);
    QVERIFY(!other.heldElsewhere(keyV, super | shift));
    QVERIFY(!other.heldElsewhere(keyX, super | shift));
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")});
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+x")});
    // A keymap change while suspended takes nothing either.
    QCOMPARE(XvfbSession::run({QStringLiteral("setxkbmap"), QStringLiteral("us")}).exitCode, 0);
    settle(300);
    QVERIFY(!other.heldElsewhere(keyV, super | shift));
    QCOMPARE(activations + pastes, 0);

    registrar.setSuspended(false);
    registrar.setSuspended(false);
    QVERIFY(other.heldElsewhere(keyV, super | shift));
    QVERIFY(other.heldElsewhere(keyX, super | shift));
    QVERIFY(!other.heldElsewhere(keyE, super | shift));
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")});
    QTRY_COMPARE(activations, 1);
    QCOMPARE(pastes, 0);
}

void TestX11HotKeyRegistrar::explicitNoneGrabsNothing()
{
    MemorySettingsBackend store;
    X11HotKeyRegistrar registrar(store);
    ForeignClient other;
    LineCapture lines;
    QObject context;
    int calls = 0;
    registrar.onKeyUp(activate, &context, [&] { ++calls; });
    settle();
    QVERIFY(other.heldElsewhere(keyV, super | shift));

    QVERIFY(registrar.setShortcut(activate, std::nullopt).ok());
    settle();
    QVERIFY(!other.heldElsewhere(keyV, super | shift));
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")});
    settle(300);
    QCOMPARE(calls, 0);
    QCOMPARE(lines.lines(), QStringList{});
}

// For a live name a combination another program holds is refused and the old one
// kept, rather than stored to never fire; a name that is off takes it (its grab
// will be tried, and reported, once it is on).
void TestX11HotKeyRegistrar::combinationHeldElsewhereIsRefused()
{
    ForeignClient other;
    QCOMPARE(other.grab(keyB, super | alt), 0);
    MemorySettingsBackend store;
    X11HotKeyRegistrar registrar(store);
    QObject context;
    int calls = 0;
    registrar.onKeyUp(activate, &context, [&] { ++calls; });
    registrar.onKeyUp(quickPaste1, &context, [] {});
    registrar.setEnabled(quickPaste1, false);
    settle();

    const HotKeyRegistrar::Change refused = registrar.setShortcut(activate, Shortcut{11, 0x180000});
    QCOMPARE(refused.outcome, HotKeyRegistrar::Change::Outcome::heldElsewhere);
    QCOMPARE(registrar.shortcut(activate), (Shortcut{9, 0x120000}));
    QVERIFY(!store.value(activate));
    settle();
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")});
    QTRY_COMPARE(calls, 1);

    // The same while suspended (a recorder records): nothing of ours is held then.
    registrar.setSuspended(true);
    QCOMPARE(registrar.setShortcut(activate, Shortcut{11, 0x180000}).outcome,
             HotKeyRegistrar::Change::Outcome::heldElsewhere);
    QVERIFY(registrar.setShortcut(activate, Shortcut{12, 0x180000}).ok());
    registrar.setSuspended(false);

    QVERIFY(registrar.setShortcut(quickPaste1, Shortcut{11, 0x180000}).ok());
    other.ungrab(keyB, super | alt);
}

// Keys are named as the current layout prints them; keys without a character by
// their US names.
void TestX11HotKeyRegistrar::describesKeysOfTheCurrentLayout()
{
    MemorySettingsBackend store;
    X11HotKeyRegistrar registrar(store);
    QCOMPARE(registrar.describe(Shortcut{9, 0x120000}), QStringLiteral("Super+Shift+V"));
    QCOMPARE(registrar.describe(Shortcut{43, 0x40000}), QStringLiteral("Ctrl+,"));
    QCOMPARE(registrar.describe(Shortcut{0x60, 0}), QStringLiteral("F5"));
    QCOMPARE(registrar.describe(Shortcut{0x31, 0x80000}), QStringLiteral("Alt+Space"));
    QCOMPARE(XvfbSession::run({QStringLiteral("setxkbmap"), QStringLiteral("fr")}).exitCode, 0);
    QTRY_COMPARE(registrar.describe(Shortcut{12, 0x100000}), QStringLiteral("Super+A"));
    QCOMPARE(XvfbSession::run({QStringLiteral("setxkbmap"), QStringLiteral("us")}).exitCode, 0);
    QTRY_COMPARE(registrar.describe(Shortcut{12, 0x100000}), QStringLiteral("Super+Q"));
}

QUOBBLE_X11_TEST_MAIN(TestX11HotKeyRegistrar)
#include "tst_x11hotkeyregistrar_x11.moc"
