#pragma once

#include "vocabulary/keycodes.h"

#include <QString>
#include <cstdint>

// A key event in the program's own vocabulary: virtual key codes of the ANSI
// keyboard (positions, not characters) and device-independent modifier flags.
// The platform's local key monitor translates the toolkit's events into this.
struct KeyEvent
{
    enum class Type {
        keyDown,      // a key press (auto-repeats included)
        flagsChanged, // a modifier key went down or up; the flags are the state after the change
    };

    static constexpr uint32_t shiftFlag = ModifierMasks::shift;
    static constexpr uint32_t controlFlag = ModifierMasks::control;
    static constexpr uint32_t optionFlag = ModifierMasks::option;
    static constexpr uint32_t commandFlag = ModifierMasks::command;

    static constexpr uint16_t unmappedKeyCode = KeyCodes::unmapped;

    Type type = Type::keyDown;
    uint16_t keyCode = unmappedKeyCode;
    uint32_t modifierFlags = 0;
    // What the key typed; user input, so it never goes into a diagnostic line.
    QString characters;

    bool hasFlag(uint32_t flag) const { return (modifierFlags & flag) != 0; }
};
