#include "platform/x11/x11pastetarget.h"

#include "platform/x11/x11display.h"
#include "platform/x11/x11errortrap.h"
#include "vocabulary/diagnostics.h"

#include <QGuiApplication>
#include <QWindow>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <unistd.h>

namespace {

// A property of 32-bit values (windows, atoms, cardinals); none when it is not there.
std::optional<QList<unsigned long>> listProperty(Display *display, Window window, const char *name, Atom type)
{
    const Atom property = XInternAtom(display, name, False);
    X11ErrorTrap trap(display);
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format,
                                          &count, &after, &data);
    std::optional<QList<unsigned long>> values;
    if (trap.sync() && status == Success && actualType == type && format == 32) {
        const auto *items = reinterpret_cast<const unsigned long *>(data);
        values = QList<unsigned long>(items, items + count);
    }
    if (data)
        XFree(data);
    return values;
}

std::optional<Window> windowProperty(Display *display, Window window, const char *name)
{
    const auto values = listProperty(display, window, name, XA_WINDOW);
    if (!values || values->size() != 1)
        return std::nullopt;
    return Window(values->at(0));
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

// The window that has the keyboard: the window manager's active window, or the
// X focus without a window manager.
Window activeWindowOf(Display *display, bool withWindowManager)
{
    if (withWindowManager)
        return windowProperty(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW").value_or(None);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == PointerRoot ? None : focus;
}

enum class WindowKind {
    none,    // no window (or the pointer root)
    own,     // one of this program's windows
    shell,   // a dock or the desktop: part of the desktop, not where the user works
    stale,   // gone, or not a window the window manager lists
    foreign, // another application's window
};

bool isOwnWindow(Display *display, Window window)
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (const QWindow *own : windows) {
        if (own->handle() && own->winId() == window)
            return true;
    }
    const auto pid = listProperty(display, window, "_NET_WM_PID", XA_CARDINAL);
    return pid && pid->size() == 1 && pid->at(0) == static_cast<unsigned long>(::getpid());
}

WindowKind kindOf(Display *display, bool withWindowManager, Window window)
{
    if (window == None || window == PointerRoot)
        return WindowKind::none;
    {
        X11ErrorTrap trap(display);
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes) || !trap.sync())
            return WindowKind::stale;
    }
    if (withWindowManager) {
        const auto clients = listProperty(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW);
        if (clients && !clients->contains(window))
            return WindowKind::stale;
    }
    if (isOwnWindow(display, window))
        return WindowKind::own;
    const auto types = listProperty(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    if (types) {
        const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
        const Atom desktop = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
        if (types->contains(dock) || types->contains(desktop))
            return WindowKind::shell;
    }
    return WindowKind::foreign;
}

// Asks for the focus on a window; false when the request failed (a window that is gone).
bool requestActivation(Display *display, bool withWindowManager, Window window)
{
    X11ErrorTrap trap(display);
    if (withWindowManager) {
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
    return trap.sync();
}

// XWayland names itself by an extension; a Wayland session also says so to its programs.
bool isXWaylandServer(const QByteArray &displayName)
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    X11Display display(displayName);
    int opcode = 0, event = 0, error = 0;
    return display && XQueryExtension(display.get(), "XWAYLAND", &opcode, &event, &error);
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
    : QObject(parent), m_displayName(std::move(displayName)), m_xwayland(isXWaylandServer(m_displayName))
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
    const bool withWindowManager = hasWindowManager(display.get());
    const Window active = activeWindowOf(display.get(), withWindowManager);
    switch (kindOf(display.get(), withWindowManager, active)) {
    case WindowKind::foreign:
        m_previousWindow = active;
        break;
    case WindowKind::own:
    case WindowKind::shell:
        break;
    case WindowKind::none:
    case WindowKind::stale:
        // On X11 some managers pass through 0 between two windows: the last
        // real one stays. Under XWayland it is a Wayland window: no target.
        if (m_xwayland)
            m_previousWindow = None;
        break;
    }
}

void X11PasteTarget::restoreFocus()
{
    if (m_previousWindow == None)
        return;
    X11Display display(m_displayName);
    if (!display)
        return;
    const bool withWindowManager = hasWindowManager(display.get());
    const WindowKind active = kindOf(display.get(), withWindowManager, activeWindowOf(display.get(), withWindowManager));
    const bool userMovedOn = active == WindowKind::foreign
        || (m_xwayland && (active == WindowKind::none || active == WindowKind::stale));
    if (userMovedOn || kindOf(display.get(), withWindowManager, m_previousWindow) != WindowKind::foreign)
        return;
    requestActivation(display.get(), withWindowManager, m_previousWindow);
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
    m_hasWindowManager = hasWindowManager(m_display->get());
    if (m_xwayland
        && kindOf(m_display->get(), m_hasWindowManager, m_previousWindow) != WindowKind::foreign) {
        // A Wayland window (or none) has the keyboard: XTest cannot reach it,
        // and bringing back an X11 window would paste where the user is not.
        m_display.reset();
        m_previousWindow = None;
        if (!m_toldHowToPaste) {
            m_toldHowToPaste = true;
            diagnostics::line(QStringLiteral("paste keystroke not sent: no X11 window was active; the entry is on "
                                             "the clipboard, paste it with Ctrl+V"));
        }
        return;
    }
    m_context = context;
    m_ready = std::move(ready);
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
    if (!requestActivation(m_display->get(), m_hasWindowManager, window)) {
        // The window is gone or cannot take the focus: it stays where it is.
        diagnostics::line(QStringLiteral("paste target window could not be activated"));
        m_previousWindow = None;
        return false;
    }
    return true;
}

unsigned long X11PasteTarget::activeWindow() const
{
    return activeWindowOf(m_display->get(), m_hasWindowManager);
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
