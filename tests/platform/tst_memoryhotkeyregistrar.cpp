#include "platform/memory/memoryhotkeyregistrar.h"
#include "platform/keys/hotkeytable.h"
#include "platform/memory/memorysettingsbackend.h"
#include "support/linecapture.h"

#include <QtTest/QtTest>
#include <memory>

using Shortcut = HotKeyRegistrar::Shortcut;

namespace {
const QString activate = QStringLiteral("activate");
const QString quickPaste1 = QStringLiteral("quickPaste1");
const QString quickPaste2 = QStringLiteral("quickPaste2");
const QString quickPaste3 = QStringLiteral("quickPaste3");
const QString unreadableLine = QStringLiteral("hot key activate: the recorded shortcut cannot be read; the default is used");
constexpr Shortcut shiftCommandV{9, 0x120000};
} // namespace

Q_DECLARE_METATYPE(QList<HotKeyRegistrar::Blocked>)
using WrittenValues = QList<std::pair<QString, QString>>;
Q_DECLARE_METATYPE(WrittenValues)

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
    void shortcutOfAnotherNameIsRefused_data();
    void shortcutOfAnotherNameIsRefused();
    void explicitNoneHoldsNothingAndPersists();
    void resetChecksTheEndState_data();
    void resetChecksTheEndState();
    void suspendedNamesRunNothing();
    void describesKeysAsTheUsKeyboard_data();
    void describesKeysAsTheUsKeyboard();
};

void TestMemoryHotKeyRegistrar::defaultsOfTheNames()
{
    MemorySettingsBackend store;
    MemoryHotKeyRegistrar registrar(store);
    QCOMPARE(registrar.shortcut(activate), (Shortcut{9, 0x120000}));
    QCOMPARE(registrar.shortcut(quickPaste1), (Shortcut{7, 0x120000}));
    QCOMPARE(registrar.shortcut(quickPaste2), (Shortcut{14, 0x120000}));
    QCOMPARE(registrar.shortcut(quickPaste3), (Shortcut{15, 0x120000}));
    QVERIFY(registrar.isEnabled(activate));
}

// What a recorded value in the settings store reads as. Anything that is not a
// usable shortcut reads as the default, with one line however often it is read.
void TestMemoryHotKeyRegistrar::recordedValueRead_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("keyCode"); // -1: none
    QTest::addColumn<uint>("modifiers");
    QTest::addColumn<bool>("reported");

    QTest::newRow("hex mask") << QVariant(QStringLiteral("7:0x120000")) << 7 << 0x120000u << false;
    QTest::newRow("decimal mask") << QVariant(QStringLiteral("14:1179648")) << 14 << 0x120000u << false;
    QTest::newRow("spaces around") << QVariant(QStringLiteral(" 15 : 0x140000 ")) << 15 << 0x140000u << false;
    QTest::newRow("function key alone") << QVariant(QStringLiteral("122:0x0")) << 122 << 0u << false;
    // The explicit none, as written here and as an INI file reads back ("activate=").
    QTest::newRow("empty: none") << QVariant(QStringLiteral("")) << -1 << 0u << false;
    QTest::newRow("null text: none") << QVariant(QString()) << -1 << 0u << false;
    QTest::newRow("blank: none") << QVariant(QStringLiteral("  ")) << -1 << 0u << false;
    QTest::newRow("invalid value") << QVariant() << 9 << 0x120000u << true;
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
    const std::optional<Shortcut> expected = keyCode < 0 ? std::nullopt : std::optional<Shortcut>(Shortcut{keyCode, modifiers});
    QCOMPARE(registrar.shortcut(activate), expected);
    QCOMPARE(registrar.shortcut(activate), expected);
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

    const HotKeyRegistrar::Change status = registrar.setShortcut(quickPaste1, Shortcut{keyCode, modifiers});
    QCOMPARE(status.outcome, HotKeyRegistrar::Change::Outcome::unusable);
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

    QCOMPARE(registrar.reset({activate}), QList<HotKeyRegistrar::Blocked>{});
    QCOMPARE(registrar.reset({quickPaste2}), QList<HotKeyRegistrar::Blocked>{});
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

// Only a hand-edited settings file can put two names on one shortcut: both run.
void TestMemoryHotKeyRegistrar::twoNamesOnOneShortcut()
{
    MemorySettingsBackend store;
    store.setValue(quickPaste2, QStringLiteral("9:0x120000"));
    MemoryHotKeyRegistrar registrar(store);
    QObject context;
    QStringList ran;
    registrar.onKeyUp(activate, &context, [&] { ran.append(activate); });
    registrar.onKeyUp(quickPaste2, &context, [&] { ran.append(quickPaste2); });
    QCOMPARE(registrar.shortcut(quickPaste2), shiftCommandV);

    QCOMPARE(registrar.trigger(shiftCommandV), 2);
    QCOMPARE(ran, (QStringList{activate, quickPaste2}));

    ran.clear();
    registrar.setEnabled(quickPaste2, false);
    QCOMPARE(registrar.trigger(shiftCommandV), 1);
    QCOMPARE(ran, QStringList{activate});

    // The default combination of quickPaste2 does not run it.
    registrar.setEnabled(quickPaste2, true);
    ran.clear();
    QCOMPARE(registrar.trigger(Shortcut{14, 0x120000}), 0);
    QVERIFY(ran.isEmpty());
}

// Another name's current shortcut, enabled or not, is refused with that name; the
// old value stays. The name's own shortcut and none are always taken.
void TestMemoryHotKeyRegistrar::shortcutOfAnotherNameIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("recorded"); // stored form, "" for none
    QTest::addColumn<bool>("holderEnabled");
    QTest::addColumn<QString>("holder"); // empty: taken

    QTest::newRow("activate's shortcut") << quickPaste1 << "9:0x120000" << true << activate;
    QTest::newRow("a disabled name's shortcut") << activate << "14:0x120000" << false << quickPaste2;
    QTest::newRow("a default of a name") << quickPaste3 << "7:0x120000" << false << quickPaste1;
    QTest::newRow("its own shortcut") << quickPaste1 << "7:0x120000" << true << QString();
    QTest::newRow("the same key, other modifiers") << quickPaste1 << "9:0x140000" << true << QString();
    QTest::newRow("none") << quickPaste1 << "" << true << QString();
}

void TestMemoryHotKeyRegistrar::shortcutOfAnotherNameIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, recorded);
    QFETCH(bool, holderEnabled);
    QFETCH(QString, holder);

    MemorySettingsBackend store;
    MemoryHotKeyRegistrar registrar(store);
    for (const QString &other : {activate, quickPaste1, quickPaste2, quickPaste3})
        registrar.setEnabled(other, holderEnabled || other == name);
    const std::optional<Shortcut> before = registrar.shortcut(name);
    const std::optional<Shortcut> wanted = HotKeyTable::fromStoredForm(recorded);

    const HotKeyRegistrar::Change change = registrar.setShortcut(name, wanted);
    if (holder.isEmpty()) {
        QVERIFY2(change.ok(), qPrintable(change.error()));
        QCOMPARE(registrar.shortcut(name), wanted);
        QCOMPARE(store.value(name)->toString(), recorded);
        return;
    }
    QCOMPARE(change.outcome, HotKeyRegistrar::Change::Outcome::heldByName);
    QCOMPARE(change.holder, holder);
    QCOMPARE(registrar.shortcut(name), before);
    QVERIFY(!store.value(name));
}

// None is stored as the empty text, holds no key, survives a restart, and never
// stands in the way of another name.
void TestMemoryHotKeyRegistrar::explicitNoneHoldsNothingAndPersists()
{
    MemorySettingsBackend store;
    QObject context;
    int activations = 0;
    {
        MemoryHotKeyRegistrar registrar(store);
        registrar.onKeyUp(activate, &context, [&] { ++activations; });
        QVERIFY(registrar.setShortcut(activate, std::nullopt).ok());
        QVERIFY(registrar.setShortcut(quickPaste1, std::nullopt).ok());
        QCOMPARE(registrar.shortcut(activate), std::nullopt);
        QVERIFY(!registrar.isLive(activate));
        QCOMPARE(registrar.trigger(activate), 0);
        QCOMPARE(registrar.trigger(shiftCommandV), 0);
        // Its default is free for another name now.
        QVERIFY(registrar.setShortcut(quickPaste2, shiftCommandV).ok());
    }
    QCOMPARE(store.value(activate)->toString(), QString());
    LineCapture lines;
    MemoryHotKeyRegistrar next(store);
    next.onKeyUp(activate, &context, [&] { ++activations; });
    QCOMPARE(next.shortcut(activate), std::nullopt);
    QCOMPARE(next.shortcut(quickPaste1), std::nullopt);
    QCOMPARE(next.trigger(activate), 0);
    QCOMPARE(activations, 0);
    QCOMPARE(lines.lines(), QStringList{});
}

// The written values (as a hand edit or earlier recordings left them), the names
// reset, and then every name's shortcut and the names that kept theirs.
void TestMemoryHotKeyRegistrar::resetChecksTheEndState_data()
{
    using Values = QList<std::pair<QString, QString>>;
    using Blocked = QList<HotKeyRegistrar::Blocked>;
    QTest::addColumn<Values>("written");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("after"); // activate, quickPaste1, quickPaste2, quickPaste3; "" for none
    QTest::addColumn<Blocked>("blocked");

    const QStringList quickPaste{quickPaste1, quickPaste2, quickPaste3};
    const QStringList defaults{"9:0x120000", "7:0x120000", "14:0x120000", "15:0x120000"};

    QTest::newRow("all changed, quick paste reset")
        << Values{{activate, "11:0x180000"}, {quickPaste1, "0:0x40000"}, {quickPaste2, "1:0x40000"}, {quickPaste3, ""}}
        << quickPaste << QStringList{"11:0x180000", "7:0x120000", "14:0x120000", "15:0x120000"} << Blocked{};
    QTest::newRow("already the defaults") << Values{} << quickPaste << defaults << Blocked{};
    QTest::newRow("a swap") << Values{{quickPaste1, "14:0x120000"}, {quickPaste2, "7:0x120000"}} << quickPaste
                            << defaults << Blocked{};
    QTest::newRow("activate holds a default")
        << Values{{activate, "7:0x120000"}, {quickPaste1, "0:0x40000"}, {quickPaste2, "1:0x40000"}} << quickPaste
        << QStringList{"7:0x120000", "0:0x40000", "14:0x120000", "15:0x120000"}
        << Blocked{{quickPaste1, activate}};
    QTest::newRow("a blocked name blocks the next")
        << Values{{activate, "7:0x120000"}, {quickPaste1, "14:0x120000"}, {quickPaste2, "3:0x40000"}} << quickPaste
        << QStringList{"7:0x120000", "14:0x120000", "3:0x40000", "15:0x120000"}
        << Blocked{{quickPaste1, activate}, {quickPaste2, quickPaste1}};
    QTest::newRow("activate none") << Values{{activate, ""}, {quickPaste1, "0:0x40000"}} << quickPaste
                                   << QStringList{"", "7:0x120000", "14:0x120000", "15:0x120000"} << Blocked{};
    QTest::newRow("activate alone, its default held")
        << Values{{activate, "11:0x180000"}, {quickPaste3, "9:0x120000"}} << QStringList{activate}
        << QStringList{"11:0x180000", "7:0x120000", "14:0x120000", "9:0x120000"}
        << Blocked{{activate, quickPaste3}};
}

void TestMemoryHotKeyRegistrar::resetChecksTheEndState()
{
    using Values = QList<std::pair<QString, QString>>;
    QFETCH(Values, written);
    QFETCH(QStringList, names);
    QFETCH(QStringList, after);
    QFETCH(QList<HotKeyRegistrar::Blocked>, blocked);

    MemorySettingsBackend store;
    for (const auto &[name, value] : written)
        store.setValue(name, value);
    MemoryHotKeyRegistrar registrar(store);
    QCOMPARE(registrar.reset(names), blocked);

    const QStringList all = HotKeyTable::names();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const std::optional<Shortcut> shortcut = registrar.shortcut(all[i]);
        QCOMPARE(shortcut ? HotKeyTable::storedForm(*shortcut) : QString(), after[i]);
        // A name that was reset is no longer written: it follows its default.
        const bool blockedName = std::any_of(blocked.cbegin(), blocked.cend(),
                                             [&](const HotKeyRegistrar::Blocked &b) { return b.name == all[i]; });
        if (names.contains(all[i]) && !blockedName)
            QVERIFY(!store.value(all[i]));
    }
}

// While suspended no name is live and no release runs anything; resuming brings
// back exactly what was live. Repeating either is harmless.
void TestMemoryHotKeyRegistrar::suspendedNamesRunNothing()
{
    MemorySettingsBackend store;
    MemoryHotKeyRegistrar registrar(store);
    QObject context;
    int calls = 0;
    registrar.onKeyUp(activate, &context, [&] { ++calls; });
    registrar.onKeyUp(quickPaste1, &context, [&] { ++calls; });
    registrar.setEnabled(quickPaste1, false);

    registrar.setSuspended(true);
    registrar.setSuspended(true);
    QVERIFY(registrar.isSuspended());
    QVERIFY(!registrar.isLive(activate));
    QCOMPARE(registrar.trigger(activate), 0);
    QCOMPARE(registrar.trigger(shiftCommandV), 0);
    // Recording while suspended works; the enabled state is kept apart.
    QVERIFY(registrar.setShortcut(activate, Shortcut{11, 0x180000}).ok());
    registrar.setEnabled(quickPaste1, true);
    QVERIFY(!registrar.isLive(quickPaste1));

    registrar.setSuspended(false);
    registrar.setSuspended(false);
    QVERIFY(!registrar.isSuspended());
    QVERIFY(registrar.isLive(activate));
    QVERIFY(registrar.isLive(quickPaste1));
    QCOMPARE(registrar.trigger(Shortcut{11, 0x180000}), 1);
    QCOMPARE(registrar.trigger(quickPaste1), 1);
    QCOMPARE(calls, 2);
}

void TestMemoryHotKeyRegistrar::describesKeysAsTheUsKeyboard_data()
{
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<uint>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::newRow("Command-Shift-V") << 9 << 0x120000u << "Super+Shift+V";
    QTest::newRow("all four") << 18 << 0x1e0000u << "Super+Ctrl+Alt+Shift+1";
    QTest::newRow("Control-comma") << 43 << 0x40000u << "Ctrl+,";
    QTest::newRow("F5") << 0x60 << 0u << "F5";
    QTest::newRow("page down") << 0x79 << 0x80000u << "Alt+Page Down";
    QTest::newRow("no such key") << 0x7F << 0x100000u << "Super+key code 127";
}

void TestMemoryHotKeyRegistrar::describesKeysAsTheUsKeyboard()
{
    QFETCH(int, keyCode);
    QFETCH(uint, modifiers);
    QFETCH(QString, text);
    MemorySettingsBackend store;
    MemoryHotKeyRegistrar registrar(store);
    QCOMPARE(registrar.describe(Shortcut{keyCode, modifiers}), text);
}

QTEST_GUILESS_MAIN(TestMemoryHotKeyRegistrar)
#include "tst_memoryhotkeyregistrar.moc"
