#include "platform/memory/memoryhotkeyregistrar.h"
#include "platform/memory/memorysettingsbackend.h"
#include "support/linecapture.h"

#include <QtTest/QtTest>
#include <memory>

using Shortcut = HotKeyRegistrar::Shortcut;

namespace {
const QString activate = QStringLiteral("activate");
const QString quickPaste1 = QStringLiteral("quickPaste1");
const QString quickPaste2 = QStringLiteral("quickPaste2");
const QString unreadableLine = QStringLiteral("hot key activate: the recorded shortcut cannot be read; the default is used");
constexpr Shortcut shiftCommandV{9, 0x120000};
} // namespace

class TestMemoryHotKeyRegistrar : public QObject
{
    Q_OBJECT

private slots:
    void defaultsOfTheNames();
    void recordedValueRead_data();
    void recordedValueRead();
    void recordedShortcutOverridesDefaultAndPersists();
    void unusableShortcutIsRefused_data();
    void unusableShortcutIsRefused();
    void resetRestoresDefault();
    void releaseRunsHandlersOnlyWhileEnabled();
    void handlerDroppedWhenContextDies();
    void twoNamesOnOneShortcut();
};

void TestMemoryHotKeyRegistrar::defaultsOfTheNames()
{
    MemorySettingsBackend store;
    MemoryHotKeyRegistrar registrar(store);
    QCOMPARE(registrar.shortcut(activate), (Shortcut{9, 0x120000}));
    QCOMPARE(registrar.shortcut(quickPaste1), (Shortcut{7, 0x120000}));
    QCOMPARE(registrar.shortcut(quickPaste2), (Shortcut{14, 0x120000}));
    QCOMPARE(registrar.shortcut(QStringLiteral("quickPaste3")), (Shortcut{15, 0x120000}));
    QVERIFY(registrar.isEnabled(activate));
}

// What a recorded value in the settings store reads as. Anything that is not a
// usable shortcut reads as the default, with one line however often it is read.
void TestMemoryHotKeyRegistrar::recordedValueRead_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<uint>("modifiers");
    QTest::addColumn<bool>("reported");

    QTest::newRow("hex mask") << QVariant(QStringLiteral("7:0x120000")) << 7 << 0x120000u << false;
    QTest::newRow("decimal mask") << QVariant(QStringLiteral("14:1179648")) << 14 << 0x120000u << false;
    QTest::newRow("spaces around") << QVariant(QStringLiteral(" 15 : 0x140000 ")) << 15 << 0x140000u << false;
    QTest::newRow("function key alone") << QVariant(QStringLiteral("122:0x0")) << 122 << 0u << false;
    QTest::newRow("empty") << QVariant(QString()) << 9 << 0x120000u << true;
    QTest::newRow("words") << QVariant(QStringLiteral("Super+Shift+V")) << 9 << 0x120000u << true;
    QTest::newRow("no mask") << QVariant(QStringLiteral("9")) << 9 << 0x120000u << true;
    QTest::newRow("three fields") << QVariant(QStringLiteral("9:0x120000:1")) << 9 << 0x120000u << true;
    QTest::newRow("negative key") << QVariant(QStringLiteral("-1:0x100000")) << 9 << 0x120000u << true;
    QTest::newRow("key past the keyboard") << QVariant(QStringLiteral("200:0x100000")) << 9 << 0x120000u << true;
    QTest::newRow("unknown modifier bit") << QVariant(QStringLiteral("9:0x130000")) << 9 << 0x120000u << true;
    QTest::newRow("letter without modifiers") << QVariant(QStringLiteral("9:0x0")) << 9 << 0x120000u << true;
    QTest::newRow("letter with Shift only") << QVariant(QStringLiteral("9:0x20000")) << 9 << 0x120000u << true;
    QTest::newRow("list") << QVariant(QStringList{QStringLiteral("9"), QStringLiteral("0x120000")}) << 9 << 0x120000u << true;
}

void TestMemoryHotKeyRegistrar::recordedValueRead()
{
    QFETCH(QVariant, stored);
    QFETCH(int, keyCode);
    QFETCH(uint, modifiers);
    QFETCH(bool, reported);

    MemorySettingsBackend store;
    store.setValue(activate, stored);
    LineCapture lines;
    MemoryHotKeyRegistrar registrar(store);
    QCOMPARE(registrar.shortcut(activate), (Shortcut{keyCode, modifiers}));
    QCOMPARE(registrar.shortcut(activate), (Shortcut{keyCode, modifiers}));
    QCOMPARE(lines.lines(), reported ? QStringList{unreadableLine} : QStringList{});
    // The other names are untouched.
    QCOMPARE(registrar.shortcut(quickPaste1), (Shortcut{7, 0x120000}));
    // The stored value stays as it was: reading never rewrites it.
    QCOMPARE(store.value(activate), std::optional<QVariant>(stored));
}

void TestMemoryHotKeyRegistrar::recordedShortcutOverridesDefaultAndPersists()
{
    MemorySettingsBackend store;
    {
        MemoryHotKeyRegistrar registrar(store);
        QVERIFY(registrar.setShortcut(quickPaste1, Shortcut{0x7A, 0}).ok()); // F1 alone
        QVERIFY(registrar.setShortcut(activate, Shortcut{11, 0x180000}).ok()); // Option-Command-B
        QCOMPARE(registrar.shortcut(activate), (Shortcut{11, 0x180000}));
        QCOMPARE(registrar.shortcut(quickPaste2), (Shortcut{14, 0x120000}));
    }
    // Kept under the name, in the logic's vocabulary, for the next run.
    QCOMPARE(store.value(activate)->toString(), QStringLiteral("11:0x180000"));
    QCOMPARE(store.value(quickPaste1)->toString(), QStringLiteral("122:0x0"));
    QVERIFY(!store.value(quickPaste2));

    MemoryHotKeyRegistrar next(store);
    QCOMPARE(next.shortcut(activate), (Shortcut{11, 0x180000}));
    QCOMPARE(next.shortcut(quickPaste1), (Shortcut{0x7A, 0}));
}

void TestMemoryHotKeyRegistrar::unusableShortcutIsRefused_data()
{
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<uint>("modifiers");
    QTest::newRow("plain letter") << 9 << 0u;
    QTest::newRow("Shift and a letter") << 9 << 0x20000u;
    QTest::newRow("CapsLock bit") << 9 << 0x110000u;
    QTest::newRow("negative key code") << -3 << 0x100000u;
    QTest::newRow("key code past 127") << 128 << 0x100000u;
}

void TestMemoryHotKeyRegistrar::unusableShortcutIsRefused()
{
    QFETCH(int, keyCode);
    QFETCH(uint, modifiers);
    MemorySettingsBackend store;
    MemoryHotKeyRegistrar registrar(store);
    QVERIFY(registrar.setShortcut(quickPaste1, Shortcut{7, 0x100000}).ok());

    const Status status = registrar.setShortcut(quickPaste1, Shortcut{keyCode, modifiers});
    QVERIFY(!status.ok());
    QVERIFY(status.error().startsWith(QStringLiteral("not a usable global shortcut: ")));
    // The previous recording stays.
    QCOMPARE(registrar.shortcut(quickPaste1), (Shortcut{7, 0x100000}));
    QCOMPARE(store.value(quickPaste1)->toString(), QStringLiteral("7:0x100000"));
}

void TestMemoryHotKeyRegistrar::resetRestoresDefault()
{
    MemorySettingsBackend store;
    store.setValue(quickPaste2, QStringLiteral("garbage"));
    MemoryHotKeyRegistrar registrar(store);
    QVERIFY(registrar.setShortcut(activate, Shortcut{7, 0x140000}).ok());

    registrar.reset(activate);
    registrar.reset(quickPaste2);
    QCOMPARE(registrar.shortcut(activate), shiftCommandV);
    QCOMPARE(registrar.shortcut(quickPaste2), (Shortcut{14, 0x120000}));
    QVERIFY(!store.value(activate));
    QVERIFY(!store.value(quickPaste2));
}

void TestMemoryHotKeyRegistrar::releaseRunsHandlersOnlyWhileEnabled()
{
    MemorySettingsBackend store;
    MemoryHotKeyRegistrar registrar(store);
    QObject context;
    int activations = 0;
    int pastes = 0;
    registrar.onKeyUp(activate, &context, [&] { ++activations; });
    registrar.onKeyUp(quickPaste1, &context, [&] { ++pastes; });

    QCOMPARE(registrar.trigger(activate), 1);
    QCOMPARE(activations, 1);

    registrar.setEnabled(quickPaste1, false);
    QVERIFY(!registrar.isEnabled(quickPaste1));
    QVERIFY(!registrar.isLive(quickPaste1));
    QCOMPARE(registrar.trigger(quickPaste1), 0);
    QCOMPARE(pastes, 0);

    registrar.setEnabled(quickPaste1, true);
    QCOMPARE(registrar.trigger(quickPaste1), 1);
    QCOMPARE(pastes, 1);
    QCOMPARE(activations, 1);

    // A name without a handler holds nothing and runs nothing.
    QVERIFY(!registrar.isLive(quickPaste2));
    QCOMPARE(registrar.trigger(quickPaste2), 0);
}

void TestMemoryHotKeyRegistrar::handlerDroppedWhenContextDies()
{
    MemorySettingsBackend store;
    MemoryHotKeyRegistrar registrar(store);
    auto shortLived = std::make_unique<QObject>();
    QObject longLived;
    int fromShort = 0;
    int fromLong = 0;
    registrar.onKeyUp(activate, shortLived.get(), [&] { ++fromShort; });
    registrar.onKeyUp(quickPaste1, shortLived.get(), [&] { ++fromShort; });
    registrar.onKeyUp(activate, &longLived, [&] { ++fromLong; });
    QCOMPARE(registrar.trigger(activate), 2);

    shortLived.reset();
    QCOMPARE(registrar.trigger(activate), 1);
    QCOMPARE(registrar.trigger(quickPaste1), 0);
    QCOMPARE(fromShort, 1);
    QCOMPARE(fromLong, 2);
    QVERIFY(registrar.isLive(activate));
    QVERIFY(!registrar.isLive(quickPaste1));
}

void TestMemoryHotKeyRegistrar::twoNamesOnOneShortcut()
{
    MemorySettingsBackend store;
    MemoryHotKeyRegistrar registrar(store);
    QObject context;
    QStringList ran;
    registrar.onKeyUp(activate, &context, [&] { ran.append(activate); });
    registrar.onKeyUp(quickPaste2, &context, [&] { ran.append(quickPaste2); });
    QVERIFY(registrar.setShortcut(quickPaste2, shiftCommandV).ok());

    QCOMPARE(registrar.trigger(shiftCommandV), 2);
    QCOMPARE(ran, (QStringList{activate, quickPaste2}));

    ran.clear();
    registrar.setEnabled(quickPaste2, false);
    QCOMPARE(registrar.trigger(shiftCommandV), 1);
    QCOMPARE(ran, QStringList{activate});

    // The old combination of quickPaste2 no longer runs it.
    registrar.setEnabled(quickPaste2, true);
    ran.clear();
    QCOMPARE(registrar.trigger(Shortcut{14, 0x120000}), 0);
    QVERIFY(ran.isEmpty());
}

QTEST_GUILESS_MAIN(TestMemoryHotKeyRegistrar)
#include "tst_memoryhotkeyregistrar.moc"
