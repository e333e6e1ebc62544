/*
 * Names the global shortcuts with their default bindings: each Name pairs a fixed identifier
 * string with a Shortcut made of an ANSI key code and a modifier-mask combination.
 */
#pragma once

#include "vocabulary/keycodes.h"

#include <QString>
#include <array>
#include <cstdint>

// Named global shortcuts, in virtual key codes of the ANSI layout and modifier masks.
namespace HotKeyNames {

// Local aliases of the shared masks, combined with |: shiftMask | commandMask is 0x20000 |
// 0x100000 = 0x120000.
inline constexpr uint32_t commandMask = ModifierMasks::command;
inline constexpr uint32_t optionMask = ModifierMasks::option;
inline constexpr uint32_t controlMask = ModifierMasks::control;
inline constexpr uint32_t shiftMask = ModifierMasks::shift;

struct Shortcut
{
    int keyCode = 0;
    uint32_t modifiers = 0;
    // Two shortcuts are equal only when both the key code and the whole modifier set match.
    friend bool operator==(const Shortcut &, const Shortcut &) = default;
};

struct Name
{
    const char *name;
    Shortcut defaultShortcut;
};

inline constexpr Name activate{"activate", {KeyCodes::v, shiftMask | commandMask}};
inline constexpr Name quickPaste1{"quickPaste1", {7, shiftMask | commandMask}};
inline constexpr Name quickPaste2{"quickPaste2", {14, shiftMask | commandMask}};
inline constexpr Name quickPaste3{"quickPaste3", {15, shiftMask | commandMask}};

// Index i holds quickPaste(i + 1), so callers can walk the three in order.
inline constexpr std::array<Name, 3> quickPasteNames{quickPaste1, quickPaste2, quickPaste3};

} // namespace HotKeyNames
