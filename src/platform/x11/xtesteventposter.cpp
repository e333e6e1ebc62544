#include "platform/x11/xtesteventposter.h"

#include "platform/keys/x11keypositions.h"
#include "platform/x11/x11display.h"
#include "vocabulary/diagnostics.h"
#include "vocabulary/keycodes.h"

#include <QList>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>

namespace {

// A modifier of the flags, the device bits of its left and right keys, and the
// X keys that stand for them.
struct Modifier
{
    quint64 mask;
    quint64 leftBit;
    quint64 rightBit;
    KeySym left;
    KeySym right;
};

constexpr Modifier modifiers[] = {
    {ModifierMasks::control, 0x1, 0x2000, XK_Control_L, XK_Control_R},
    {ModifierMasks::shift, 0x2, 0x4, XK_Shift_L, XK_Shift_R},
    {ModifierMasks::option, 0x20, 0x40, XK_Alt_L, XK_Alt_R},
    // Command: Ctrl is the paste modifier here.
    {ModifierMasks::command, ModifierMasks::leftCommandDevice, 0x10, XK_Control_L, XK_Control_R},
};

// The same modifier on the other side of the keyboard.
KeySym otherSide(KeySym keysym)
{
    for (const Modifier &m : modifiers) {
        if (keysym == m.left)
            return m.right;
        if (keysym == m.right)
            return m.left;
    }
    return NoSymbol;
}

} // namespace

XTestEventPoster::XTestEventPoster(QByteArray displayName)
    : m_displayName(std::move(displayName))
{
}

XTestEventPoster::~XTestEventPoster() = default;

QList<unsigned long> XTestEventPoster::modifierKeysyms(quint64 flags)
{
    QList<unsigned long> keysyms;
    for (const Modifier &m : modifiers) {
        if (!(flags & m.mask))
            continue;
        const bool rightOnly = (flags & m.rightBit) && !(flags & m.leftBit);
        const KeySym keysym = rightOnly ? m.right : m.left;
        if (!keysyms.contains(keysym))
            keysyms.append(keysym);
    }
    return keysyms;
}

void XTestEventPoster::post(const KeyboardEvent &event)
{
    const std::optional<int> keycode = X11KeyPositions::x11KeyCode(event.keyCode);
    if (!keycode) {
        diagnostics::line(QStringLiteral("no X key for virtual key code ") + QString::number(event.keyCode));
        return;
    }
    if (!m_display) {
        m_display = std::make_unique<X11Display>(m_displayName);
        m_keysDown = 0;
    }
    Display *display = m_display->get();
    if (!display) {
        m_display.reset();
        diagnostics::line(QStringLiteral("key event not posted: no X11 display"));
        return;
    }
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        m_display.reset();
        diagnostics::line(QStringLiteral("key event not posted: the X server has no XTEST extension"));
        return;
    }
    QList<KeyCode> modifierKeys;
    bool modifierMissing = false;
    for (unsigned long keysym : modifierKeysyms(event.flags)) {
        KeyCode code = XKeysymToKeycode(display, keysym);
        if (!code && otherSide(keysym) != NoSymbol)
            code = XKeysymToKeycode(display, otherSide(keysym));
        if (code)
            modifierKeys.append(code);
        else
            modifierMissing = true;
    }
    if (event.keyDown && modifierMissing) {
        // Without its modifier the key would type its letter into the target.
        diagnostics::line(QStringLiteral("key event not posted: the keymap has no key for one of its modifiers"));
        if (m_keysDown <= 0)
            m_display.reset();
        return;
    }
    if (event.keyDown) {
        for (KeyCode code : modifierKeys)
            XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, KeyCode(*keycode), True, CurrentTime);
        ++m_keysDown;
    } else {
        XTestFakeKeyEvent(display, KeyCode(*keycode), False, CurrentTime);
        std::reverse(modifierKeys.begin(), modifierKeys.end());
        for (KeyCode code : modifierKeys)
            XTestFakeKeyEvent(display, code, False, CurrentTime);
        --m_keysDown;
    }
    XSync(display, False);
    // The keystroke is complete: the next one reads the keymap afresh.
    if (m_keysDown <= 0)
        m_display.reset();
}
