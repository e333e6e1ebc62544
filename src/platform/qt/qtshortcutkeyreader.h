#pragma once

#include "platform/shortcutkeyreader.h"

// Reads Qt key events of the xcb platform: the key's position from its native
// scan code (the X key code), the modifiers from Qt's (Meta is Super). Events
// without a scan code (synthesised ones) have no position.
class QtShortcutKeyReader : public ShortcutKeyReader
{
public:
    RecordedKey read(const QKeyEvent &event) const override;
};
