#pragma once

#include <QtGlobal>
#include <optional>

// Virtual key codes (positions on the ANSI keyboard) to X keycodes and back.
// X keycodes of evdev-based keymaps are the kernel's key numbers plus 8, and
// those name positions, so the translation does not depend on the layout.
namespace X11KeyPositions {

std::optional<quint16> virtualKeyCode(int x11KeyCode);
std::optional<int> x11KeyCode(quint16 virtualKeyCode);

} // namespace X11KeyPositions
