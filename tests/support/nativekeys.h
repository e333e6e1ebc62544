#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest> // qt_sendShortcutOverrideEvent
#include <QWindow>

// Key events as the xcb platform delivers them: scan = X key code (evdev + 8), so
// code that reads key positions sees what a real keyboard gives. QTest's key
// events carry scan code 0.
namespace NativeKeys {

// X key codes of the US keyboard.
inline constexpr quint32 escape = 9, one = 10, tab = 23, e = 26, r = 27, a = 38, k = 45, x = 53, v = 55,
                         comma = 59, f5 = 71, shiftLeft = 50, controlLeft = 37, altLeft = 64, superLeft = 133;

struct Key
{
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scan;
    QString text;
};

inline Key press(int key, Qt::KeyboardModifiers modifiers, quint32 scan, const QString &text = {})
{
    return {QEvent::KeyPress, key, modifiers, scan, text};
}

inline Key release(int key, Qt::KeyboardModifiers modifiers, quint32 scan)
{
    return {QEvent::KeyRelease, key, modifiers, scan, {}};
}

// Delivers a key to a window the way the platform does: a press first runs the
// shortcut map (which offers ShortcutOverride to the focus widget), then goes to
// the window, where the application's event filters see it before the focus
// widget. True when a window shortcut took the press.
inline bool send(QWindow *window, const Key &k)
{
    if (k.type == QEvent::KeyPress && qt_sendShortcutOverrideEvent(window, 0, k.key, k.modifiers, k.text, false, 1))
        return true;
    QKeyEvent event(k.type, k.key, k.modifiers, k.scan, 0, 0, k.text);
    QCoreApplication::sendEvent(window, &event);
    return false;
}

// A chord typed and let go: the modifiers in order, the key, then all released.
inline void type(QWindow *window, int key, quint32 scan, Qt::KeyboardModifiers modifiers, const QString &text = {})
{
    struct Modifier
    {
        Qt::KeyboardModifier flag;
        int key;
        quint32 scan;
    };
    const Modifier all[] = {{Qt::MetaModifier, Qt::Key_Meta, superLeft},
                            {Qt::ControlModifier, Qt::Key_Control, controlLeft},
                            {Qt::AltModifier, Qt::Key_Alt, altLeft},
                            {Qt::ShiftModifier, Qt::Key_Shift, shiftLeft}};
    Qt::KeyboardModifiers held;
    for (const Modifier &m : all) {
        if (modifiers.testFlag(m.flag)) {
            held |= m.flag;
            send(window, press(m.key, held, m.scan));
        }
    }
    send(window, press(key, held, scan, text));
    send(window, release(key, held, scan));
    for (const Modifier &m : all) {
        if (modifiers.testFlag(m.flag)) {
            held &= ~m.flag;
            send(window, release(m.key, held, m.scan));
        }
    }
}

} // namespace NativeKeys
