/*
 * Tracks the time of the user's latest input from Qt's xcb events and uses it to activate windows.
 * It also keeps windows off the taskbar and pager. The constructor takes Qt's connection, the root
 * window and the XInput opcode, then installs itself as a native event filter. Without an xcb
 * connection it installs nothing: skipTaskbar returns early and activate falls back to Qt.
 * nativeEventFilter keeps m_lastInputTime from core and XInput 2 key and button events. userTime
 * merges that with the external time through later. When an EWMH window manager runs, activate and
 * skipTaskbar send client messages to the root window; otherwise they set focus or properties
 * directly.
 */
#include "platform/x11/x11windowsystem.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>

namespace {

// EWMH values: the _NET_WM_STATE add action, and the source indications for an application and a
// pager.
constexpr uint32_t netWmStateAdd = 1;
constexpr uint32_t sourceApplication = 1;
constexpr uint32_t sourcePager = 2;
// XInput 2 device events that carry the user's input.
constexpr uint16_t xiKeyPress = 2, xiButtonRelease = 5;
// In every XInput 2 device event the time follows type and device id.
constexpr size_t xiTimeOffset = 12;

// Null when there is no GUI application or it does not run on xcb.
xcb_connection_t *qtConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::optional<xcb_window_t> windowProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    // Asks for one 32-bit item; a value is taken only when exactly 4 bytes of type WINDOW come
    // back.
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    std::optional<xcb_window_t> value;
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        value = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

// Sends an EWMH request as the window manager expects: a client message to the root with the
// substructure masks. Callers pass at most five values, the size of data32.
void sendToRoot(xcb_connection_t *c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t event;
    // Zeroed so that unused data words are 0.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    int i = 0;
    for (const uint32_t value : data)
        event.data.data32[i++] = value;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

} // namespace

X11WindowSystem::X11WindowSystem(EventTime externalEventTime, QObject *parent)
    : QObject(parent), m_externalEventTime(std::move(externalEventTime))
{
    xcb_connection_t *c = qtConnection();
    if (!c)
        return;
    m_connection = c;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    static const char inputName[] = "XInputExtension";
    // The opcode is recorded only when the server has the extension. XInput 2 events are
    // recognized by it.
    if (xcb_query_extension_reply_t *input = xcb_query_extension_reply(
            c, xcb_query_extension(c, uint16_t(sizeof inputName - 1), inputName), nullptr)) {
        if (input->present)
            m_inputOpcode = input->major_opcode;
        std::free(input);
    }
    // Installed only with a connection; the destructor removes it under the same test.
    qGuiApp->installNativeEventFilter(this);
}

X11WindowSystem::~X11WindowSystem()
{
    if (m_connection && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

// 0 means no time known. X times wrap at 32 bits, so the signed difference decides. For a=5 and
// b=0xFFFFFFF0, uint32(5-b) is 21, which is positive, so a is later. For a=100 and b=200 it is
// -100, so b is later.
unsigned long X11WindowSystem::later(unsigned long a, unsigned long b)
{
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    return int32_t(uint32_t(a) - uint32_t(b)) > 0 ? a : b;
}

unsigned long X11WindowSystem::userTime() const
{
    // If no time is known at all the result is 0, which X reads as CurrentTime.
    return later(m_lastInputTime, m_externalEventTime ? m_externalEventTime() : 0);
}

bool X11WindowSystem::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Masking 0x80 lets events sent by other clients count too.
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
        // Key and button events have the same layout, so the key press struct gives the time for
        // all four.
        m_lastInputTime = later(m_lastInputTime, reinterpret_cast<const xcb_key_press_event_t *>(event)->time);
        break;
    case XCB_GE_GENERIC: {
        const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
        // XInput 2 types 2 to 5 are key press/release and button press/release; motion is not
        // counted.
        if (generic->extension == m_inputOpcode && generic->event_type >= xiKeyPress
            && generic->event_type <= xiButtonRelease) {
            uint32_t time = 0;
            // Offset 12 is response_type 1 + extension 1 + sequence 2 + length 4 + event_type 2 +
            // deviceid 2 bytes. memcpy reads it without alignment concerns.
            std::memcpy(&time, reinterpret_cast<const char *>(event) + xiTimeOffset, sizeof time);
            m_lastInputTime = later(m_lastInputTime, time);
        }
        break;
    }
    default:
        break;
    }
    // Returning false leaves every event to Qt.
    return false;
}

unsigned int X11WindowSystem::atom(const char *name) const
{
    auto *c = static_cast<xcb_connection_t *>(m_connection);
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// An EWMH window manager names a check window that names itself.
bool X11WindowSystem::hasWindowManager() const
{
    auto *c = static_cast<xcb_connection_t *>(m_connection);
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const std::optional<xcb_window_t> window = windowProperty(c, m_root, check);
    // A property left by a manager that is gone fails because its check window no longer names
    // itself.
    return window && *window && windowProperty(c, *window, check) == window;
}

void X11WindowSystem::skipTaskbar(QWindow *window)
{
    if (!m_connection || !window)
        return;
    auto *c = static_cast<xcb_connection_t *>(m_connection);
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom("_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = atom("_NET_WM_STATE_SKIP_PAGER");

    // A visible window under a window manager is changed by request. Otherwise the property is
    // written before mapping, keeping the states already there.
    if (window->isVisible() && hasWindowManager()) {
        // A managed window's state is the window manager's to change.
        sendToRoot(c, m_root, id, state, {netWmStateAdd, skipTaskbar, skipPager, sourceApplication, 0});
    } else {
        // Before mapping the property is the request; Qt keeps what it finds there.
        QList<xcb_atom_t> atoms;
        if (xcb_get_property_reply_t *reply = xcb_get_property_reply(
                c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr)) {
            if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
                const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
                // The value length is in bytes; four per atom.
                atoms = QList<xcb_atom_t>(values, values + xcb_get_property_value_length(reply) / 4);
            }
            std::free(reply);
        }
        for (const xcb_atom_t wanted : {skipTaskbar, skipPager}) {
            if (!atoms.contains(wanted))
                atoms.append(wanted);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                            atoms.constData());
    }
    // Flushed so the requests leave now, not with Qt's next flush.
    xcb_flush(c);
}

void X11WindowSystem::activate(QWindow *window)
{
    if (!window)
        return;
    // Between its own windows the program's activation works as it is.
    if (!m_connection || QGuiApplication::focusWindow()) {
        window->requestActivate();
        return;
    }
    auto *c = static_cast<xcb_connection_t *>(m_connection);
    const xcb_window_t id = xcb_window_t(window->winId());
    // The latest input time is passed as the request's timestamp; 0 stands for CurrentTime.
    const uint32_t time = uint32_t(userTime());
    window->raise();
    if (hasWindowManager())
        sendToRoot(c, m_root, id, atom("_NET_ACTIVE_WINDOW"), {sourcePager, time, 0});
    else
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, id, time);
    xcb_flush(c);
}
