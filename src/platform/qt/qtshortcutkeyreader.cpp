/*
 * Turns a Qt key event into a RecordedKey: the modifier flags come from Qt's modifier state, the
 * key's position from its native scan code through X11KeyPositions, and the isModifier flag from
 * either source. When the key is itself a modifier, modifierOfKey maps its position back to its
 * mask, so that a press sets its own bit and a release clears it.
 */
#include "platform/qt/qtshortcutkeyreader.h"

#include "platform/keys/x11keypositions.h"
#include "platform/qt/qtmodifierkeys.h"

#include <QKeyEvent>

namespace {

namespace Ansi = KeyCodes;
namespace Masks = ModifierMasks;

// The modifier a modifier key itself stands for, by its position.
uint32_t modifierOfKey(uint16_t keyCode)
{
    // The left and right keys of a kind give the same mask. Any other position, unmapped included,
    // gives 0, which read() takes as "not a modifier by position".
    switch (keyCode) {
    case Ansi::leftCommand:
    case Ansi::rightCommand:
        return Masks::command;
    case Ansi::leftShift:
    case Ansi::rightShift:
        return Masks::shift;
    case Ansi::leftOption:
    case Ansi::rightOption:
        return Masks::option;
    case Ansi::leftControl:
    case Ansi::rightControl:
        return Masks::control;
    default:
        return 0;
    }
}

} // namespace

RecordedKey QtShortcutKeyReader::read(const QKeyEvent &event) const
{
    RecordedKey result;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers.testFlag(Qt::MetaModifier))
        result.modifiers |= Masks::command;
    if (modifiers.testFlag(Qt::ControlModifier))
        result.modifiers |= Masks::control;
    if (modifiers.testFlag(Qt::AltModifier))
        result.modifiers |= Masks::option;
    if (modifiers.testFlag(Qt::ShiftModifier))
        result.modifiers |= Masks::shift;

    // A scan code of 0 gives unmapped, and so does a scan code that X11KeyPositions cannot map.
    const uint16_t position =
        event.nativeScanCode() != 0 ? X11KeyPositions::virtualKeyCode(int(event.nativeScanCode())).value_or(Ansi::unmapped)
                                    : Ansi::unmapped;
    const uint32_t own = modifierOfKey(position);
    // Qt's key can still mark a synthesised Shift with no scan code as a modifier. Its own mask is
    // then 0, so its bit is left as Qt reported it.
    result.isModifier = own != 0 || QtModifierKeys::isModifier(event.key());
    if (!result.isModifier) {
        result.keyCode = position;
        return result;
    }
    // Qt leaves Super's own bit out of the state of its own event; set it by hand,
    // either way.
    if (event.type() == QEvent::KeyPress)
        result.modifiers |= own;
    else
        result.modifiers &= ~own;
    return result;
}
