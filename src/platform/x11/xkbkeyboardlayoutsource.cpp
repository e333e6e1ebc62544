#include "platform/x11/xkbkeyboardlayoutsource.h"

#include "platform/x11/x11display.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

XkbKeyboardLayoutSource::XkbKeyboardLayoutSource(QByteArray displayName)
    : m_displayName(std::move(displayName))
{
}

std::optional<QString> XkbKeyboardLayoutSource::currentLayoutName()
{
    X11Display display(m_displayName);
    if (!display)
        return std::nullopt;
    XkbStateRec state;
    if (XkbGetState(display.get(), XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    XkbDescPtr keyboard = XkbAllocKeyboard();
    if (!keyboard)
        return std::nullopt;
    std::optional<QString> name;
    if (XkbGetNames(display.get(), XkbGroupNamesMask, keyboard) == Success && keyboard->names
        && state.group < XkbNumKbdGroups) {
        const Atom atom = keyboard->names->groups[state.group];
        if (atom != None) {
            if (char *text = XGetAtomName(display.get(), atom)) {
                name = QString::fromUtf8(text);
                XFree(text);
            }
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return name;
}
