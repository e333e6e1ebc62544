#pragma once

#include <Qt>

// Qt's keys that only modify others: what both the local key monitor and the
// shortcut recorder's reader treat as modifier changes, not as keys.
namespace QtModifierKeys {

inline bool isModifier(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

} // namespace QtModifierKeys
