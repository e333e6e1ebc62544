#include "platform/x11/x11workspace.h"

#include "platform/x11/x11display.h"
#include "platform/xdg/desktopentryindex.h"
#include "platform/xdg/fileicons.h"
#include "platform/xdg/settingsaddressmapper.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSysInfo>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t *connection()
{
    return X11Display::applicationConnection();
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    const int screen = X11Display::applicationScreenNumber();
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem > 0; xcb_screen_next(&it), ++i) {
        if (i == screen)
            return it.data->root;
    }
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

struct Property
{
    bool windowGone = false;
    xcb_atom_t type = XCB_ATOM_NONE;
    QByteArray value;
};

xcb_get_property_cookie_t requestProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    // 1024 units of 32 bits: far more than any class, id or pid needs.
    return xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
}

Property takeProperty(xcb_connection_t *c, xcb_get_property_cookie_t cookie)
{
    Property property;
    xcb_generic_error_t *error = nullptr;
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, &error));
    if (error) {
        property.windowGone = error->error_code == uint8_t(XCB_WINDOW);
        std::free(error);
        return property;
    }
    if (!reply || reply->type == XCB_ATOM_NONE)
        return property;
    property.type = reply->type;
    property.value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                xcb_get_property_value_length(reply.get()));
    return property;
}

xcb_window_t windowValue(const Property &property)
{
    if (property.type != XCB_ATOM_WINDOW || property.value.size() < 4)
        return XCB_WINDOW_NONE;
    uint32_t window = 0;
    std::memcpy(&window, property.value.constData(), 4);
    return window;
}

QString executableBaseName(qint64 pid)
{
    QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    // A program replaced on disk while running still names its old file.
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    return target.isEmpty() ? QString() : QFileInfo(target).fileName();
}

} // namespace

X11Workspace::X11Workspace(DesktopEntryIndex &entries)
    : m_entries(entries)
{
}

X11Workspace::~X11Workspace() = default;

uint32_t X11Workspace::atom(const char *name)
{
    const QByteArray key(name);
    if (const auto known = m_atoms.constFind(key); known != m_atoms.cend())
        return known.value();
    xcb_connection_t *c = connection();
    if (!c)
        return XCB_ATOM_NONE;
    XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(key.size()), key.constData()), nullptr));
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (value != XCB_ATOM_NONE)
        m_atoms.insert(key, value);
    return value;
}

std::optional<X11Workspace::WindowIdentity> X11Workspace::activeWindow()
{
    xcb_connection_t *c = connection();
    if (!c)
        return std::nullopt;
    const xcb_window_t root = rootWindow(c);
    const xcb_atom_t supportingCheck = atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t activeAtom = atom("_NET_ACTIVE_WINDOW");
    if (supportingCheck == XCB_ATOM_NONE || activeAtom == XCB_ATOM_NONE)
        return std::nullopt;

    // _NET_ACTIVE_WINDOW stays on the root after its window manager is gone: trust it
    // only while the manager's check window exists and names itself.
    const auto checkCookie = requestProperty(c, root, supportingCheck);
    const auto activeCookie = requestProperty(c, root, activeAtom);
    const xcb_window_t check = windowValue(takeProperty(c, checkCookie));
    const xcb_window_t active = windowValue(takeProperty(c, activeCookie));
    if (check == XCB_WINDOW_NONE || active == XCB_WINDOW_NONE)
        return std::nullopt;
    if (windowValue(takeProperty(c, requestProperty(c, check, supportingCheck))) != check)
        return std::nullopt;

    const auto gtkCookie = requestProperty(c, active, atom("_GTK_APPLICATION_ID"));
    const auto classCookie = requestProperty(c, active, XCB_ATOM_WM_CLASS);
    const auto pidCookie = requestProperty(c, active, atom("_NET_WM_PID"));
    const auto machineCookie = requestProperty(c, active, XCB_ATOM_WM_CLIENT_MACHINE);
    const Property gtk = takeProperty(c, gtkCookie);
    const Property wmClass = takeProperty(c, classCookie);
    const Property pid = takeProperty(c, pidCookie);
    const Property machine = takeProperty(c, machineCookie);
    if (gtk.windowGone || wmClass.windowGone || pid.windowGone || machine.windowGone)
        return std::nullopt; // a stale id: the window no longer exists

    WindowIdentity identity;
    identity.window = active;
    identity.gtkApplicationId = QString::fromUtf8(gtk.value).section(QLatin1Char('\0'), 0, 0);
    // WM_CLASS: "instance\0class\0".
    const QList<QByteArray> classParts = wmClass.value.split('\0');
    identity.wmInstance = QString::fromLocal8Bit(classParts.value(0));
    identity.wmClass = QString::fromLocal8Bit(classParts.value(1));
    if (pid.type == XCB_ATOM_CARDINAL && pid.value.size() >= 4) {
        uint32_t value = 0;
        std::memcpy(&value, pid.value.constData(), 4);
        identity.pid = value;
    }
    // A pid is only ours to look up when the window's program runs on this machine.
    const QString clientMachine = QString::fromLocal8Bit(machine.value).section(QLatin1Char('\0'), 0, 0);
    const bool local = clientMachine.isEmpty()
        || clientMachine.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
    if (identity.pid > 0 && local)
        identity.executableBaseName = executableBaseName(identity.pid);
    return identity;
}

FrontmostApplication X11Workspace::frontmostApplication()
{
    const std::optional<WindowIdentity> window = activeWindow();
    if (!window)
        return {};
    const std::optional<DesktopEntry> entry = m_entries.forWindow(
        window->gtkApplicationId, window->wmInstance, window->wmClass, window->executableBaseName);
    if (!entry)
        return {};
    return {entry->id, QUrl::fromLocalFile(entry->filePath)};
}

std::optional<ApplicationBundle> X11Workspace::bundleAt(const QUrl &url)
{
    return m_entries.bundleForUrl(url);
}

QIcon X11Workspace::iconForFile(const QString &path)
{
    return FileIcons::iconForFile(path);
}

std::optional<QUrl> X11Workspace::urlForApplication(const QString &bundleIdentifier)
{
    return m_entries.urlForId(bundleIdentifier);
}

bool X11Workspace::openUrl(const QUrl &url)
{
    // Settings pages Linux lacks open the help page shipped in their place.
    const QUrl target = SettingsAddressMapper().map(url);
    return !target.isEmpty() && QDesktopServices::openUrl(target);
}
