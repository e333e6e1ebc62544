/*
 * Declares the global shortcut names, each with a default key code and a modifier mask made by
 * OR-ing the masks below. The quick-paste names are also gathered, in order, in one array.
 */
#pragma once

#include <QString>
#include <array>
#include <cstdint>

// Named global shortcuts, in virtual key codes of the ANSI layout and modifier masks.
namespace HotKeyNames {

inline constexpr uint32_t commandMask = 0x100000;
inline constexpr uint32_t optionMask = 0x80000;
inline constexpr uint32_t controlMask = 0x40000;
inline constexpr uint32_t shiftMask = 0x20000;

struct Shortcut
{
    int keyCode = 0;
    uint32_t modifiers = 0;
    // The defaulted equality compares both fields, so shortcuts match only when key code and
    // modifier set both match.
    friend bool operator==(const Shortcut &, const Shortcut &) = default;
};

struct Name
{
    const char *name;
    Shortcut defaultShortcut;
};

inline constexpr Name activate{"activate", {9, shiftMask | commandMask}};
inline constexpr Name quickPaste1{"quickPaste1", {7, shiftMask | commandMask}};
inline constexpr Name quickPaste2{"quickPaste2", {14, shiftMask | commandMask}};
inline constexpr Name quickPaste3{"quickPaste3", {15, shiftMask | commandMask}};

inline constexpr std::array<Name, 3> quickPasteNames{quickPaste1, quickPaste2, quickPaste3};

} // namespace HotKeyNames
