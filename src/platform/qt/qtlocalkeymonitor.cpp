#include "platform/qt/qtlocalkeymonitor.h"

#include "platform/keys/x11keypositions.h"
#include "platform/qt/qtmodifierkeys.h"
#include "vocabulary/keycodes.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>
#include <algorithm>

namespace {

// X key codes (evdev codes + 8), the same on every layout.
constexpr quint32 scanLeftAlt = 64;
constexpr quint32 scanRightAlt = 108;

// X core modifier bits of the state before the event: Mod1 (Alt) and Mod5 (AltGr on
// layouts that have a level-3 shift on the right Alt key).
constexpr quint32 xMod1 = 0x08;
constexpr quint32 xMod5 = 0x80;

namespace Ansi = KeyCodes;

uint16_t keyCodeForScanCode(quint32 scan)
{
    // Ctrl plays Command in the program's windows; every other key is its position.
    if (scan == 37)
        return Ansi::leftCommand;
    if (scan == 105)
        return Ansi::rightCommand;
    return X11KeyPositions::virtualKeyCode(int(scan)).value_or(KeyEvent::unmappedKeyCode);
}

// For events without a native scan code (synthesised by the program or a test).
uint16_t keyCodeForQtKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return modifiers.testFlag(Qt::KeypadModifier) ? KeyEvent::unmappedKeyCode : Ansi::digits[key - Qt::Key_1];
    switch (key) {
    case Qt::Key_Return: return Ansi::returnKey;
    case Qt::Key_Backspace: return Ansi::deleteKey;
    case Qt::Key_Up: return Ansi::upArrow;
    case Qt::Key_Down: return Ansi::downArrow;
    case Qt::Key_Escape: return Ansi::escape;
    case Qt::Key_Comma: return Ansi::comma;
    case Qt::Key_Control: return Ansi::leftCommand;
    case Qt::Key_Shift: return Ansi::leftShift;
    case Qt::Key_CapsLock: return Ansi::capsLock;
    case Qt::Key_Alt: return Ansi::leftOption;
    case Qt::Key_AltGr: return Ansi::rightOption;
    default: return KeyEvent::unmappedKeyCode;
    }
}

bool isModifierKey(const QKeyEvent &event)
{
    if (event.nativeScanCode() == scanLeftAlt || event.nativeScanCode() == scanRightAlt)
        return true;
    return QtModifierKeys::isModifier(event.key());
}

} // namespace

QtLocalKeyMonitor::QtLocalKeyMonitor(QObject *parent)
    : QObject(parent)
{
}

QtLocalKeyMonitor::~QtLocalKeyMonitor()
{
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

std::unique_ptr<QObject> QtLocalKeyMonitor::addLocalMonitorForEvents(Handler handler)
{
    if (!m_filterInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_filterInstalled = true;
    }
    return m_handlers.add(std::move(handler));
}

bool QtLocalKeyMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // The same event comes by again for the focus widget and its parents: act on the window step only.
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !watched->isWindowType())
        return false;

    const std::optional<KeyEvent> keyEvent = translate(*static_cast<QKeyEvent *>(event));
    if (!keyEvent)
        return false;

    return m_handlers.dispatch(*keyEvent, static_cast<QWindow *>(watched));
}

std::optional<KeyEvent> QtLocalKeyMonitor::translate(const QKeyEvent &event)
{
    const bool press = event.type() == QEvent::KeyPress;
    const bool modifierKey = isModifierKey(event);
    // A key release matters only as a modifier change. Mapping the release of
    // Return or a digit (which still carries Ctrl while it is held) would act twice.
    if (!press && !modifierKey)
        return std::nullopt;

    const quint32 scan = event.nativeScanCode();
    const Qt::KeyboardModifiers modifiers = event.modifiers();

    KeyEvent result;
    result.type = modifierKey ? KeyEvent::Type::flagsChanged : KeyEvent::Type::keyDown;
    result.keyCode = scan != 0 ? keyCodeForScanCode(scan) : keyCodeForQtKey(event.key(), modifiers);
    result.characters = event.text();

    const bool leftAltKey = scan != 0 ? scan == scanLeftAlt : event.key() == Qt::Key_Alt;
    const bool rightAltKey = scan != 0 ? scan == scanRightAlt : event.key() == Qt::Key_AltGr;
    if (leftAltKey)
        m_leftAltDown = press;
    else if (rightAltKey)
        m_rightAltDown = press;
    else if (scan != 0 && (event.nativeModifiers() & (xMod1 | xMod5)) == 0) {
        // The X state says no Alt key is held: an Alt released while another
        // application had the keyboard must not stay down in the record.
        m_leftAltDown = false;
        m_rightAltDown = false;
    }

    bool option = m_leftAltDown || m_rightAltDown;
    // Synthesised events have no native state to keep a record from.
    if (scan == 0 && !leftAltKey && !rightAltKey && modifiers.testFlag(Qt::AltModifier))
        option = true;

    if (modifiers.testFlag(Qt::ControlModifier))
        result.modifierFlags |= KeyEvent::commandFlag;
    if (option)
        result.modifierFlags |= KeyEvent::optionFlag;
    if (modifiers.testFlag(Qt::ShiftModifier))
        result.modifierFlags |= KeyEvent::shiftFlag;
    return result;
}
