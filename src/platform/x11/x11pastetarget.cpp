#include "platform/x11/x11pastetarget.h"

#include "platform/x11/x11display.h"
#include "platform/x11/x11errortrap.h"
#include "vocabulary/diagnostics.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

std::optional<Window> windowProperty(Display *display, Window window, const char *name)
{
    const Atom property = XInternAtom(display, name, False);
    X11ErrorTrap trap(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data);
    std::optional<Window> value;
    if (trap.sync() && status == Success && type == XA_WINDOW && format == 32 && count == 1 && data)
        value = Window(reinterpret_cast<unsigned long *>(data)[0]);
    if (data)
        XFree(data);
    return value;
}

// An EWMH window manager names a check window that names itself; a stale
// name (a manager that is gone) fails that test.
bool hasWindowManager(Display *display)
{
    const std::optional<Window> check = windowProperty(display, DefaultRootWindow(display),
                                                       "_NET_SUPPORTING_WM_CHECK");
    return check && *check != None
        && windowProperty(display, *check, "_NET_SUPPORTING_WM_CHECK") == check;
}

// The modifier bits that stand for keys still held: every bit but Lock and
// those of the locking keys (NumLock is usually Mod2, but not always).
unsigned int heldModifierMask(Display *display)
{
    XModifierKeymap *map = XGetModifierMapping(display);
    if (!map)
        return ShiftMask | ControlMask | Mod1Mask | Mod4Mask | Mod5Mask;
    unsigned int mask = 0;
    for (int row = 0; row < 8; ++row) {
        if (row == LockMapIndex)
            continue;
        bool locking = false;
        for (int i = 0; i < map->max_keypermod; ++i) {
            const KeyCode code = map->modifiermap[row * map->max_keypermod + i];
            if (!code)
                continue;
            const KeySym keysym = XkbKeycodeToKeysym(display, code, 0, 0);
            if (keysym == XK_Num_Lock || keysym == XK_Scroll_Lock || keysym == XK_Caps_Lock
                || keysym == XK_Shift_Lock)
                locking = true;
        }
        if (!locking)
            mask |= 1u << row;
    }
    XFreeModifiermap(map);
    return mask;
}

} // namespace

X11PasteTarget::X11PasteTarget(QByteArray displayName, QObject *parent)
    : QObject(parent), m_displayName(std::move(displayName))
{
    m_timer.setInterval(pollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &X11PasteTarget::poll);
}

X11PasteTarget::~X11PasteTarget() = default;

void X11PasteTarget::recordActiveWindow()
{
    X11Display display(m_displayName);
    if (!display)
        return;
    std::optional<Window> window;
    if (hasWindowManager(display.get())) {
        window = windowProperty(display.get(), display.root(), "_NET_ACTIVE_WINDOW");
    } else {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display.get(), &focus, &revert);
        window = focus;
    }
    // Some managers pass through 0 between two windows; keep the last real one.
    if (window && *window != None && *window != PointerRoot)
        m_previousWindow = *window;
}

void X11PasteTarget::whenReady(QObject *context, std::function<void()> ready)
{
    if (m_phase != Phase::idle) {
        diagnostics::line(QStringLiteral("waiting paste keystroke replaced by a newer paste"));
        finish(false);
    }
    m_display = std::make_unique<X11Display>(m_displayName);
    if (!*m_display) {
        m_display.reset();
        diagnostics::line(QStringLiteral("paste keystroke not sent: no X11 display"));
        return;
    }
    m_context = context;
    m_ready = std::move(ready);
    m_hasWindowManager = hasWindowManager(m_display->get());
    m_heldModifiers = heldModifierMask(m_display->get());

    if (m_previousWindow != None && activate(m_previousWindow))
        enterPhase(Phase::activating);
    else
        enterPhase(Phase::releasingModifiers);
    m_timer.start();
    poll();
}

bool X11PasteTarget::activate(unsigned long window)
{
    Display *display = m_display->get();
    X11ErrorTrap trap(display);
    if (m_hasWindowManager) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // the request comes from a pager-like tool
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    } else {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }
    if (!trap.sync()) {
        // The window is gone or cannot take the focus: it stays where it is.
        diagnostics::line(QStringLiteral("paste target window could not be activated"));
        m_previousWindow = None;
        return false;
    }
    return true;
}

unsigned long X11PasteTarget::activeWindow() const
{
    Display *display = m_display->get();
    if (m_hasWindowManager)
        return windowProperty(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW").value_or(None);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

void X11PasteTarget::enterPhase(Phase phase)
{
    m_phase = phase;
    m_phaseClock.start();
}

void X11PasteTarget::poll()
{
    if (m_phase == Phase::idle)
        return;
    if (!m_context) {
        finish(false);
        return;
    }
    if (m_phase == Phase::activating) {
        if (activeWindow() != m_previousWindow) {
            if (m_phaseClock.elapsed() < activationTimeoutMs)
                return;
            diagnostics::line(QStringLiteral("paste target window not active after ")
                              + QString::number(activationTimeoutMs) + QStringLiteral(" ms"));
        }
        enterPhase(Phase::releasingModifiers);
    }
    Window root = None, child = None;
    int rootX, rootY, x, y;
    unsigned int mask = 0;
    XQueryPointer(m_display->get(), m_display->root(), &root, &child, &rootX, &rootY, &x, &y, &mask);
    if (!(mask & m_heldModifiers)) {
        finish(true);
        return;
    }
    if (m_phaseClock.elapsed() >= modifierTimeoutMs) {
        diagnostics::line(QStringLiteral("paste keystroke not sent: modifier keys still held after ")
                          + QString::number(modifierTimeoutMs) + QStringLiteral(" ms"));
        finish(false);
    }
}

void X11PasteTarget::finish(bool ready)
{
    m_timer.stop();
    m_phase = Phase::idle;
    m_display.reset();
    std::function<void()> callback = std::move(m_ready);
    m_ready = nullptr;
    const bool alive = !m_context.isNull();
    m_context.clear();
    if (ready && alive && callback)
        callback();
}
