#pragma once

#include "vocabulary/keyevent.h"

#include <array>
#include <cstdint>

// What a key event asks of the history window and the window manager.
enum class KeyAction : int {
    paste = 0,
    delete_ = 1, // "delete" is reserved in C++
    down = 2,
    up = 3,
    settings = 4,
    escape = 5,
    optionChanged = 6,
    none = 7,
};

// Zero-based index of the digit (1 gives 0, 9 gives 8) for a digit key code; -1 otherwise.
int digitIndexForKeyCode(uint16_t keyCode);

// Reduces a key event to the action it asks for. Only the key code and the
// Command flag are read; the event type is not, so a modifier change is
// classified by its key code like a key press.
class Action
{
public:
    Action() = delete;

    static KeyAction action(const KeyEvent &event);
};
