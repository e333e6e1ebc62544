#pragma once

#include "vocabulary/keycodes.h"

#include <cstdint>

class QKeyEvent;

// A key typed into a shortcut recorder, in the words of the global shortcuts:
// the key's position (not its character: Shift+1 types "!", and layouts move
// letters) and the modifiers held, Super being Command, Ctrl Control and Alt
// Option. Not the words of the local key monitor, where Ctrl plays Command.
struct RecordedKey
{
    uint16_t keyCode = KeyCodes::unmapped; // unmapped for a modifier key or a key without a position
    uint32_t modifiers = 0;                // for a modifier key: as they are after the event
    bool isModifier = false;
};

// Implementation: QtShortcutKeyReader.
class ShortcutKeyReader
{
public:
    virtual ~ShortcutKeyReader() = default;
    virtual RecordedKey read(const QKeyEvent &event) const = 0;
};
