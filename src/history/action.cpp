/*
 * Maps a key event to a KeyAction from its key code and the Command flag, and turns digit key
 * codes into a zero-based index through a fixed table.
 */
#include "history/action.h"

#include <algorithm>

namespace {

using namespace KeyCodes;

// Digit index of key codes 18...28 by position; -1 marks the "=" (24) and "-" (27) keys.
constexpr std::array<int, 11> digitIndexTable{0, 1, 2, 3, 5, 4, -1, 8, 6, -1, 7};

bool isDigitKey(uint16_t keyCode)
{
    return std::find(digits.cbegin(), digits.cend(), keyCode) != digits.cend();
}

} // namespace

// Codes outside 18 to 28 are rejected first, so the subtraction only ever indexes the 11-entry
// table from 0 to 10; for example, code 30 returns -1 without reading it.
int digitIndexForKeyCode(uint16_t keyCode)
{
    if (keyCode < 18 || keyCode > 28)
        return -1;
    return digitIndexTable[keyCode - 18];
}

KeyAction Action::action(const KeyEvent &event)
{
    const bool command = event.hasFlag(KeyEvent::commandFlag);
    const uint16_t code = event.keyCode;
    // The tests run in this order and the first match wins; a digit key pastes only with Command
    // held, while Return pastes with or without it.
    if (isDigitKey(code) && command)
        return KeyAction::paste;
    if (code == returnKey)
        return KeyAction::paste;
    if (code == upArrow)
        return KeyAction::up;
    if (code == downArrow)
        return KeyAction::down;
    if (code == comma && command)
        return KeyAction::settings;
    if (code == escape)
        return KeyAction::escape;
    if (code == leftOption)
        return KeyAction::optionChanged;
    if (code == deleteKey && command)
        return KeyAction::delete_;
    return KeyAction::none;
}
