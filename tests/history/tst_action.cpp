/*
 * Checks how a key event becomes a KeyAction, and the digit-key table behind it. action builds one
 * KeyEvent per data row and passes it to Action::action; the flagsChanged column sets the event's
 * type. digitIndexForKeyCode checks single key codes against their expected index.
 * digitTablesAgree holds that table against KeyCodes::digits in both directions, so the two lists
 * cannot drift apart.
 */
#include "history/action.h"

#include <QtTest>

// KeyAction is a column type of action_data, so QTest's data table needs it registered as a
// metatype.
Q_DECLARE_METATYPE(KeyAction)

namespace {
// Short names for the modifier bits, so rows can combine them, as in command | shift.
constexpr uint32_t command = KeyEvent::commandFlag;
constexpr uint32_t option = KeyEvent::optionFlag;
constexpr uint32_t shift = KeyEvent::shiftFlag;
constexpr uint32_t control = KeyEvent::controlFlag;
} // namespace

class TestAction : public QObject
{
    Q_OBJECT

private slots:
    void action_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<uint32_t>("flags");
        QTest::addColumn<bool>("flagsChanged");
        QTest::addColumn<KeyAction>("expected");

        // flagsChanged defaults to false, so every row that does not pass it builds a key-down
        // event.
        auto row = [](const char *name, int code, uint32_t flags, KeyAction expected, bool flagsChanged = false) {
            QTest::newRow(name) << code << flags << flagsChanged << expected;
        };
        // Command-digit pastes; without Command a digit is nothing.
        row("cmd-1", 18, command, KeyAction::paste);
        row("cmd-9", 25, command, KeyAction::paste);
        row("cmd-5", 23, command, KeyAction::paste);
        row("cmd-6", 22, command, KeyAction::paste);
        row("1 alone", 18, 0, KeyAction::none);
        row("9 with option", 25, option, KeyAction::none);
        // Other modifiers beside Command still paste; a missing Command is what stops a digit, as
        // the "9 with option" row shows.
        row("cmd-shift-1", 18, command | shift, KeyAction::paste);
        row("cmd-option-control-4", 21, command | option | control, KeyAction::paste);
        // "=", "-" and digit 0 are no digit keys of the table.
        row("cmd-=", 24, command, KeyAction::none);
        row("cmd--", 27, command, KeyAction::none);
        row("cmd-0", 29, command, KeyAction::none);
        // Return, arrows and Escape with any modifiers.
        row("return", 36, 0, KeyAction::paste);
        row("shift-return", 36, shift, KeyAction::paste);
        row("cmd-option-return", 36, command | option, KeyAction::paste);
        row("up", 126, 0, KeyAction::up);
        row("shift-up", 126, shift, KeyAction::up);
        row("down", 125, 0, KeyAction::down);
        row("cmd-down", 125, command, KeyAction::down);
        row("escape", 53, 0, KeyAction::escape);
        row("option-escape", 53, option, KeyAction::escape);
        // Comma and Delete need Command, and only Command counts.
        row("cmd-comma", 43, command, KeyAction::settings);
        row("comma", 43, 0, KeyAction::none);
        row("control-comma", 43, control, KeyAction::none);
        row("cmd-delete", 51, command, KeyAction::delete_);
        row("cmd-shift-delete", 51, command | shift, KeyAction::delete_);
        row("delete", 51, 0, KeyAction::none);
        row("option-delete", 51, option, KeyAction::none);
        // The left Option key's modifier changes, pressed (flag set) and released (flag clear).
        row("left option down", 58, option, KeyAction::optionChanged, true);
        row("left option up", 58, 0, KeyAction::optionChanged, true);
        row("right option down", 61, option, KeyAction::none, true);
        row("right option up", 61, 0, KeyAction::none, true);
        // The type is not looked at: a modifier change with Return's code is Return.
        row("return as flags change", 36, 0, KeyAction::paste, true);
        // Command held makes no difference to unmappedKeyCode or code 0; in these rows it only
        // matters for digits, comma and delete.
        row("unmapped", KeyEvent::unmappedKeyCode, command, KeyAction::none);
        row("letter a with command", 0, command, KeyAction::none);
    }

    void action()
    {
        QFETCH(int, keyCode);
        QFETCH(uint32_t, flags);
        QFETCH(bool, flagsChanged);
        QFETCH(KeyAction, expected);
        KeyEvent event;
        // Action::action still maps by key code when the type is flagsChanged, as the "return as
        // flags change" row shows.
        event.type = flagsChanged ? KeyEvent::Type::flagsChanged : KeyEvent::Type::keyDown;
        event.keyCode = uint16_t(keyCode);
        event.modifierFlags = flags;
        QCOMPARE(Action::action(event), expected);
    }

    void digitIndexForKeyCode_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<int>("index");
        // Expected index for each key code from 18 to 28. An index is one less than the digit in
        // the row names, e.g. code 23 ("cmd-5") gives 4, while 24 and 27 ("=" and "-") give -1.
        const int indexes[] = {0, 1, 2, 3, 5, 4, -1, 8, 6, -1, 7}; // key codes 18...28
        for (int code = 18; code <= 28; ++code)
            QTest::addRow("%d", code) << code << indexes[code - 18];
        QTest::newRow("17") << 17 << -1;
        QTest::newRow("29, digit 0") << 29 << -1;
        QTest::newRow("0") << 0 << -1;
        QTest::newRow("36") << 36 << -1;
        QTest::newRow("65535") << 65535 << -1;
    }

    void digitIndexForKeyCode()
    {
        QFETCH(int, keyCode);
        QFETCH(int, index);
        // The leading :: picks the free function rather than this test slot of the same name.
        QCOMPARE(::digitIndexForKeyCode(uint16_t(keyCode)), index);
    }

    // Both tables agree: the n-th digit key code has index n, and no other code has an index.
    void digitTablesAgree()
    {
        for (int digit = 0; digit < int(KeyCodes::digits.size()); ++digit)
            QCOMPARE(::digitIndexForKeyCode(KeyCodes::digits[size_t(digit)]), digit);
        int indexed = 0;
        // Scans all 65536 codes a uint16_t can hold, so any code indexed beyond those in
        // KeyCodes::digits raises the count.
        for (int code = 0; code <= 0xFFFF; ++code)
            indexed += ::digitIndexForKeyCode(uint16_t(code)) >= 0 ? 1 : 0;
        QCOMPARE(indexed, int(KeyCodes::digits.size()));
    }
};

// GUILESS, since these tests only build plain KeyEvent values and create no window.
QTEST_GUILESS_MAIN(TestAction)
#include "tst_action.moc"
