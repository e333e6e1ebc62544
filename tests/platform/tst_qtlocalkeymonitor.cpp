#include "history/baseeventmanager.h"
#include "platform/qt/qtlocalkeymonitor.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace {

constexpr uint32_t command = KeyEvent::commandFlag;
constexpr uint32_t option = KeyEvent::optionFlag;
constexpr uint32_t shift = KeyEvent::shiftFlag;
constexpr int unmapped = KeyEvent::unmappedKeyCode;
constexpr int notDelivered = -1;

// One native key event as the xcb platform delivers it: scan = X key code, keysym,
// X state before the event, and the modifiers of that state (QKeyEvent itself flips
// the bit of a modifier key's own modifier); scan 0 is a synthesised event.
struct NativeKey
{
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scan;
    quint32 keysym;
    quint32 state;
    QString text;
};

NativeKey press(int key, Qt::KeyboardModifiers modifiers, quint32 scan, quint32 keysym = 0, quint32 state = 0,
                const QString &text = {})
{
    return {QEvent::KeyPress, key, modifiers, scan, keysym, state, text};
}

NativeKey release(int key, Qt::KeyboardModifiers modifiers, quint32 scan, quint32 keysym = 0, quint32 state = 0)
{
    return {QEvent::KeyRelease, key, modifiers, scan, keysym, state, {}};
}

// Sends the event to the window, which is where the platform delivers it.
bool send(QWindow *window, const NativeKey &k)
{
    QKeyEvent event(k.type, k.key, k.modifiers, k.scan, k.keysym, k.state, k.text);
    QCoreApplication::sendEvent(window, &event);
    return event.isAccepted();
}

// A window with a focused line edit inside a container, so that an event that is
// not swallowed travels window -> line edit -> parents.
class Fixture
{
public:
    Fixture()
    {
        auto *layout = new QVBoxLayout(&widget);
        auto *inner = new QWidget;
        auto *innerLayout = new QVBoxLayout(inner);
        innerLayout->addWidget(edit = new QLineEdit);
        layout->addWidget(inner);
        widget.show();
        edit->setFocus();
    }
    bool ready() { return QTest::qWaitForWindowActive(&widget) && edit->hasFocus(); }
    QWindow *window() { return widget.windowHandle(); }

    QWidget widget;
    QLineEdit *edit = nullptr;
};

// Records what a handler saw; swallows the key codes it is told to.
struct Recorder
{
    QList<KeyEvent> events;
    QList<QWindow *> windows;
    QList<int> swallow;

    LocalKeyMonitor::Handler handler()
    {
        return [this](const KeyEvent &event, QWindow *window) {
            events.append(event);
            windows.append(window);
            return swallow.contains(event.keyCode);
        };
    }
};

class TestManager : public BaseEventManager
{
public:
    TestManager(LocalKeyMonitor &monitor, QList<KeyAction> handled)
        : BaseEventManager(monitor)
        , m_handled(std::move(handled))
    {
        installEventMonitor();
    }
    ~TestManager() override { removeEventMonitor(); }

    bool handleAction(KeyAction action, const KeyEvent &, QWindow *) override
    {
        seen.append(action);
        return m_handled.contains(action);
    }

    QList<KeyAction> seen;

private:
    QList<KeyAction> m_handled;
};

} // namespace

Q_DECLARE_METATYPE(NativeKey)

class TestQtLocalKeyMonitor : public QObject
{
    Q_OBJECT

private slots:
    void translation_data()
    {
        QTest::addColumn<NativeKey>("event");
        QTest::addColumn<int>("keyCode"); // notDelivered: the handlers never see it
        QTest::addColumn<uint32_t>("flags");
        QTest::addColumn<bool>("flagsChanged");

        const auto ctrl = Qt::ControlModifier;
        const auto none = Qt::NoModifier;
        // Digits by position, whatever the layout types there.
        QTest::newRow("us ctrl+1") << press(Qt::Key_1, ctrl, 10, 0x31, 0x4) << 18 << command << false;
        QTest::newRow("fr ctrl+1 (&)") << press(Qt::Key_Ampersand, ctrl, 10, 0x26, 0x4) << 18 << command << false;
        QTest::newRow("fr ctrl+2 (é)") << press(Qt::Key_Eacute, ctrl, 11, 0xe9, 0x4) << 19 << command << false;
        QTest::newRow("ctrl+5") << press(Qt::Key_5, ctrl, 14, 0x35, 0x4) << 23 << command << false;
        QTest::newRow("ctrl+6") << press(Qt::Key_6, ctrl, 15, 0x36, 0x4) << 22 << command << false;
        QTest::newRow("ctrl+9") << press(Qt::Key_9, ctrl, 18, 0x39, 0x4) << 25 << command << false;
        // Keys the program has no action for still come as their positions.
        QTest::newRow("ctrl+0") << press(Qt::Key_0, ctrl, 19, 0x30, 0x4) << 29 << command << false;
        QTest::newRow("keypad 1") << press(Qt::Key_1, ctrl | Qt::KeypadModifier, 87, 0xffb1, 0x14) << unmapped
                                  << command << false;
        QTest::newRow("return") << press(Qt::Key_Return, none, 36, 0xff0d) << 36 << 0u << false;
        QTest::newRow("shift+return") << press(Qt::Key_Return, Qt::ShiftModifier, 36, 0xff0d, 0x1) << 36 << shift
                                      << false;
        QTest::newRow("keypad enter") << press(Qt::Key_Enter, Qt::KeypadModifier, 104, 0xff8d) << 76 << 0u
                                      << false;
        QTest::newRow("ctrl+backspace") << press(Qt::Key_Backspace, ctrl, 22, 0xff08, 0x4) << 51 << command << false;
        QTest::newRow("forward delete") << press(Qt::Key_Delete, ctrl, 119, 0xffff, 0x4) << 117 << command
                                        << false;
        QTest::newRow("up") << press(Qt::Key_Up, none, 111, 0xff52) << 126 << 0u << false;
        QTest::newRow("down") << press(Qt::Key_Down, none, 116, 0xff54) << 125 << 0u << false;
        QTest::newRow("escape") << press(Qt::Key_Escape, none, 9, 0xff1b) << 53 << 0u << false;
        QTest::newRow("us ctrl+comma") << press(Qt::Key_Comma, ctrl, 59, 0x2c, 0x4) << 43 << command << false;
        QTest::newRow("fr ctrl+comma is elsewhere") << press(Qt::Key_Comma, ctrl, 58, 0x2c, 0x4) << 46
                                                    << command << false;
        QTest::newRow("fr ctrl+; sits on the comma key") << press(Qt::Key_Semicolon, ctrl, 59, 0x3b, 0x4) << 43
                                                          << command << false;
        // Releases: only those of modifier keys are modifier changes.
        QTest::newRow("release of return") << release(Qt::Key_Return, none, 36, 0xff0d) << notDelivered << 0u
                                           << false;
        QTest::newRow("release of ctrl+1") << release(Qt::Key_1, ctrl, 10, 0x31, 0x4) << notDelivered << 0u << false;
        // The modifier keys themselves.
        QTest::newRow("left alt down") << press(Qt::Key_Alt, none, 64, 0xffe9, 0x0) << 58 << option
                                       << true;
        QTest::newRow("us right alt down") << press(Qt::Key_Alt, none, 108, 0xffea, 0x0) << 61 << option
                                           << true;
        QTest::newRow("fr right alt (altgr) down")
            << press(Qt::Key_AltGr, none, 108, 0xfe03, 0x0) << 61 << option << true;
        QTest::newRow("left alt up alone") << release(Qt::Key_Alt, Qt::AltModifier, 64, 0xffe9, 0x8) << 58 << 0u << true;
        QTest::newRow("left ctrl up") << release(Qt::Key_Control, ctrl, 37, 0xffe3, 0x4) << 55 << 0u << true;
        QTest::newRow("left ctrl down") << press(Qt::Key_Control, none, 37, 0xffe3) << 55 << command << true;
        // Synthesised events (no scan code) fall back on Qt's key.
        QTest::newRow("synthesised ctrl+1") << press(Qt::Key_1, ctrl, 0) << 18 << command << false;
        QTest::newRow("synthesised keypad 1") << press(Qt::Key_1, ctrl | Qt::KeypadModifier, 0) << unmapped
                                              << command << false;
        QTest::newRow("synthesised alt+return") << press(Qt::Key_Return, Qt::AltModifier, 0) << 36 << option
                                                << false;
        QTest::newRow("synthesised alt down") << press(Qt::Key_Alt, Qt::AltModifier, 0) << 58 << option << true;
        QTest::newRow("synthesised ctrl+comma") << press(Qt::Key_Comma, ctrl, 0) << 43 << command << false;
    }

    void translation()
    {
        QFETCH(NativeKey, event);
        QFETCH(int, keyCode);
        QFETCH(uint32_t, flags);
        QFETCH(bool, flagsChanged);

        Fixture fixture;
        QVERIFY(fixture.ready());
        QtLocalKeyMonitor monitor;
        Recorder recorder;
        auto token = monitor.addLocalMonitorForEvents(recorder.handler());

        send(fixture.window(), event);
        if (keyCode == notDelivered) {
            QVERIFY(recorder.events.isEmpty());
            return;
        }
        // Once, although a filter on the application sees it at every step of its way.
        QCOMPARE(recorder.events.size(), 1);
        const KeyEvent &seen = recorder.events.first();
        QCOMPARE(int(seen.keyCode), keyCode);
        QCOMPARE(seen.modifierFlags, flags);
        QCOMPARE(seen.type, flagsChanged ? KeyEvent::Type::flagsChanged : KeyEvent::Type::keyDown);
        QCOMPARE(recorder.windows.first(), fixture.window());
    }

    // The Option flag comes from the monitor's record of the two Alt keys, not from
    // Qt's modifiers, which toggle Alt and so read 0 while one Alt key is still held.
    void optionRecord_data()
    {
        QTest::addColumn<QList<NativeKey>>("events");
        QTest::addColumn<QList<bool>>("option"); // per delivered event

        const NativeKey leftDown = press(Qt::Key_Alt, Qt::NoModifier, 64, 0xffe9, 0x0);
        const NativeKey leftUp = release(Qt::Key_Alt, Qt::AltModifier, 64, 0xffe9, 0x8);
        // With the other Alt key held, modifiers() reads no Alt at all.
        const NativeKey rightDownWhileLeft = press(Qt::Key_Alt, Qt::AltModifier, 108, 0xffea, 0x8);
        const NativeKey rightUpWhileLeft = release(Qt::Key_Alt, Qt::AltModifier, 108, 0xffea, 0x8);
        const NativeKey returnWithAlt = press(Qt::Key_Return, Qt::AltModifier, 36, 0xff0d, 0x8);
        const NativeKey returnPlain = press(Qt::Key_Return, Qt::NoModifier, 36, 0xff0d, 0x0);

        QTest::newRow("left press, release") << QList<NativeKey>{leftDown, leftUp} << QList<bool>{true, false};
        QTest::newRow("both, right released first")
            << QList<NativeKey>{leftDown, rightDownWhileLeft, rightUpWhileLeft, leftUp}
            << QList<bool>{true, true, true, false};
        QTest::newRow("return while left held") << QList<NativeKey>{leftDown, returnWithAlt}
                                                << QList<bool>{true, true};
        // The Alt key went up while another application had the keyboard.
        QTest::newRow("released elsewhere") << QList<NativeKey>{leftDown, returnPlain} << QList<bool>{true, false};
    }

    void optionRecord()
    {
        QFETCH(QList<NativeKey>, events);
        QFETCH(QList<bool>, option);
        Fixture fixture;
        QVERIFY(fixture.ready());
        QtLocalKeyMonitor monitor;
        Recorder recorder;
        auto token = monitor.addLocalMonitorForEvents(recorder.handler());
        for (const NativeKey &event : events)
            send(fixture.window(), event);
        QCOMPARE(recorder.events.size(), option.size());
        for (qsizetype i = 0; i < option.size(); ++i)
            QCOMPARE(recorder.events.at(i).hasFlag(KeyEvent::optionFlag), option.at(i));
    }

    // A swallowed Return never reaches the focused line edit; a key that nobody
    // handles does, and so does the harmless release of the swallowed key.
    void swallowedEventsNeverReachTheWindow()
    {
        Fixture fixture;
        QVERIFY(fixture.ready());
        QtLocalKeyMonitor monitor;
        Recorder recorder;
        recorder.swallow = {36, 51};
        auto token = monitor.addLocalMonitorForEvents(recorder.handler());
        QSignalSpy returnPressed(fixture.edit, &QLineEdit::returnPressed);

        QTest::keyClick(fixture.window(), Qt::Key_Return);
        QCOMPARE(returnPressed.size(), 0);
        for (char c : QByteArray("hello world"))
            QTest::keyClick(fixture.window(), c);
        QCOMPARE(fixture.edit->text(), QStringLiteral("hello world"));
        // Ctrl+Backspace would delete the word "world".
        send(fixture.window(), press(Qt::Key_Backspace, Qt::ControlModifier, 22, 0xff08, 0x4));
        QCOMPARE(fixture.edit->text(), QStringLiteral("hello world"));

        // Removing the handler lets everything through again.
        token.reset();
        QTest::keyClick(fixture.window(), Qt::Key_Return);
        QCOMPARE(returnPressed.size(), 1);
    }

    // Two managers with disjoint actions: each event is handled by at most one of
    // them, a swallowed event reaches neither the other nor the window, and an event
    // that neither handles is offered to both and reaches the window.
    void twoManagers()
    {
        Fixture fixture;
        QVERIFY(fixture.ready());
        QtLocalKeyMonitor monitor;
        TestManager list(monitor, {KeyAction::paste, KeyAction::down, KeyAction::up, KeyAction::optionChanged});
        TestManager windows(monitor, {KeyAction::settings, KeyAction::escape});
        QSignalSpy returnPressed(fixture.edit, &QLineEdit::returnPressed);

        // The manager installed last is asked first.
        QTest::keyClick(fixture.window(), Qt::Key_Return);
        QCOMPARE(windows.seen, QList<KeyAction>{KeyAction::paste});
        QCOMPARE(list.seen, QList<KeyAction>{KeyAction::paste});
        QCOMPARE(returnPressed.size(), 0);

        list.seen.clear();
        windows.seen.clear();
        QTest::keyClick(fixture.window(), Qt::Key_Escape);
        QCOMPARE(windows.seen, QList<KeyAction>{KeyAction::escape});
        QVERIFY(list.seen.isEmpty());

        windows.seen.clear();
        QTest::keyClick(fixture.window(), Qt::Key_A);
        QCOMPARE(windows.seen, QList<KeyAction>{KeyAction::none});
        QCOMPARE(list.seen, QList<KeyAction>{KeyAction::none});
        QCOMPARE(fixture.edit->text(), QStringLiteral("a"));
    }

    // A manager that is gone lets every event through; its handler is removed with it.
    void releasedManagerPassesThrough()
    {
        Fixture fixture;
        QVERIFY(fixture.ready());
        QtLocalKeyMonitor monitor;
        QSignalSpy returnPressed(fixture.edit, &QLineEdit::returnPressed);
        {
            TestManager list(monitor, {KeyAction::paste});
            QTest::keyClick(fixture.window(), Qt::Key_Return);
            QCOMPARE(returnPressed.size(), 0);
        }
        QTest::keyClick(fixture.window(), Qt::Key_Return);
        QCOMPARE(returnPressed.size(), 1);

        // The handler itself, called after its manager is gone.
        QPointer<BaseEventManager> gone;
        {
            TestManager list(monitor, {KeyAction::paste});
            gone = &list;
        }
        KeyEvent returnKey;
        returnKey.keyCode = 36;
        QVERIFY(BaseEventManager::handleKeyEvent(gone, returnKey, nullptr).has_value());
    }
};

QTEST_MAIN(TestQtLocalKeyMonitor)
#include "tst_qtlocalkeymonitor.moc"
