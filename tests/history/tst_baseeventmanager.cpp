/*
 * Checks BaseEventManager against an in-memory key monitor. Manager, a test subclass, records the
 * action, key code and window of every event handed to handleAction, and swallows only the actions
 * it was told to handle. Each test sends events through MemoryLocalKeyMonitor::send, whose result
 * says whether some manager swallowed the event. The tests cover installing and removing the
 * monitor, mapping events to actions, and the order in which two managers on one monitor are
 * asked.
 */
#include "history/baseeventmanager.h"
#include "platform/memory/memorylocalkeymonitor.h"

#include <QWindow>
#include <QtTest>

namespace {

class Manager : public BaseEventManager
{
public:
    Manager(LocalKeyMonitor &monitor, QList<KeyAction> handled, bool install = true)
        : BaseEventManager(monitor)
        , handled(std::move(handled))
    {
        // With install false the manager has no handler, which monitorLifetime uses to show that
        // nothing reaches it.
        if (install)
            installEventMonitor();
    }
    // Removing here is what brings handlerCount back to 0 once a manager leaves scope.
    ~Manager() override { removeEventMonitor(); }

    bool handleAction(KeyAction action, const KeyEvent &event, QWindow *window) override
    {
        actions.append(action);
        keyCodes.append(event.keyCode);
        windows.append(window);
        // Every event is recorded before the decision, even one mapped to none; returning true
        // swallows it.
        return handled.contains(action);
    }

    QList<KeyAction> handled;
    QList<KeyAction> actions;
    QList<int> keyCodes;
    QList<QWindow *> windows;
};

KeyEvent key(uint16_t code, uint32_t flags = 0)
{
    KeyEvent event;
    event.keyCode = code;
    event.modifierFlags = flags;
    return event;
}

} // namespace

class TestBaseEventManager : public QObject
{
    Q_OBJECT

private slots:
    // The monitor is installed by the subclass, kept as long as the manager lives.
    void monitorLifetime()
    {
        MemoryLocalKeyMonitor monitor;
        {
            Manager notInstalled(monitor, {KeyAction::paste}, false);
            QVERIFY(!notInstalled.hasEventMonitor());
            QCOMPARE(monitor.handlerCount(), 0);
            QVERIFY(!monitor.send(key(36)));
            QVERIFY(notInstalled.actions.isEmpty());
        }
        {
            Manager manager(monitor, {KeyAction::paste});
            QVERIFY(manager.hasEventMonitor());
            QCOMPARE(monitor.handlerCount(), 1);
        }
        QCOMPARE(monitor.handlerCount(), 0);
    }

    // Each event is reduced to its action; a handled one is swallowed, others go on.
    void mapsAndSwallows()
    {
        MemoryLocalKeyMonitor monitor;
        Manager manager(monitor, {KeyAction::paste, KeyAction::optionChanged});
        QWindow window;

        // Command with code 18 maps to paste, which this manager handles, so send reports it
        // swallowed. The same code without Command maps to none and goes on.
        QVERIFY(monitor.send(key(18, KeyEvent::commandFlag), &window));
        QVERIFY(!monitor.send(key(18), &window));
        QVERIFY(!monitor.send(key(53), &window));
        KeyEvent optionUp = key(58);
        optionUp.type = KeyEvent::Type::flagsChanged;
        QVERIFY(monitor.send(optionUp, &window));

        QCOMPARE(manager.actions, (QList<KeyAction>{KeyAction::paste, KeyAction::none, KeyAction::escape,
                                                    KeyAction::optionChanged}));
        QCOMPARE(manager.keyCodes, (QList<int>{18, 18, 53, 58}));
        QCOMPARE(manager.windows, (QList<QWindow *>{&window, &window, &window, &window}));
    }

    // The later manager is asked first; what it swallows the earlier one never sees.
    void disjointManagers()
    {
        MemoryLocalKeyMonitor monitor;
        Manager list(monitor, {KeyAction::paste, KeyAction::delete_, KeyAction::down, KeyAction::up,
                               KeyAction::optionChanged});
        Manager windows(monitor, {KeyAction::settings, KeyAction::escape});

        // windows, installed later, handles settings, so list records nothing.
        QVERIFY(monitor.send(key(43, KeyEvent::commandFlag)));
        QVERIFY(list.actions.isEmpty());
        QVERIFY(monitor.send(key(126)));
        QCOMPARE(list.actions, QList<KeyAction>{KeyAction::up});
        QCOMPARE(windows.actions, (QList<KeyAction>{KeyAction::settings, KeyAction::up}));
        // Code 61 maps to none, which neither manager handles, so both record it and send returns
        // false.
        QVERIFY(!monitor.send(key(61)));
        QCOMPARE(list.actions.last(), KeyAction::none);
        QCOMPARE(windows.actions.last(), KeyAction::none);
    }
};

// QTEST_MAIN rather than the guiless form, because the tests create a QWindow, which needs a
// QGuiApplication.
QTEST_MAIN(TestBaseEventManager)
#include "tst_baseeventmanager.moc"
