#include "platform/x11/xkbkeycodemapper.h"

#include "platform/keys/x11keypositions.h"
#include "platform/x11/x11display.h"

#include <X11/Xlib.h>

XkbKeyCodeMapper::XkbKeyCodeMapper(QByteArray displayName)
    : m_displayName(std::move(displayName))
{
}

std::optional<quint16> XkbKeyCodeMapper::keyCodeForCharacter(QChar character)
{
    X11Display display(m_displayName);
    if (!display)
        return std::nullopt;
    // Latin-1 keysyms are their code points; other characters are 0x1000000 + code point.
    const char16_t code = character.toLower().unicode();
    const KeySym keysym = code < 0x100 ? KeySym(code) : KeySym(0x1000000 + code);
    const KeyCode keycode = XKeysymToKeycode(display.get(), keysym);
    if (keycode == 0)
        return std::nullopt;
    return X11KeyPositions::virtualKeyCode(keycode);
}
