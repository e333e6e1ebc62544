#include "platform/x11/x11hotkeyregistrar.h"

#include "platform/keys/ansikeylabels.h"
#include "platform/keys/x11keypositions.h"
#include "platform/x11/x11display.h"
#include "vocabulary/diagnostics.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
// Xlib's macro would hide the program's Status type.
#undef Status

#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace {

constexpr unsigned modifierBits = ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;
constexpr int badAccess = 10;

} // namespace

X11HotKeyRegistrar::X11HotKeyRegistrar(SettingsBackend &store, QObject *parent)
    : QObject(parent), TableHotKeyRegistrar(store), m_superMask(Mod4Mask), m_altMask(Mod1Mask)
{
    connect(&m_table, &HotKeyTable::changed, this, &X11HotKeyRegistrar::scheduleSync);

    const QByteArray displayName = X11Display::applicationDisplayName();
    if (displayName.isEmpty()) {
        diagnostics::line(QStringLiteral("global shortcuts are unavailable: the program does not run on an X11 display"));
        return;
    }
    auto display = std::make_unique<X11Display>(displayName);
    if (!*display) {
        diagnostics::line(QStringLiteral("global shortcuts are unavailable: the X11 display cannot be opened"));
        return;
    }
    Display *dpy = display->get();

    // A held key then repeats as presses only, ending with one release.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(dpy, True, &detectable);

    int opcode = 0, eventBase = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(dpy, &opcode, &eventBase, &errorBase, &major, &minor)) {
        m_xkbEventBase = eventBase;
        const unsigned long events = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
        XkbSelectEvents(dpy, XkbUseCoreKbd, events, events);
    }
    XFlush(dpy);

    const xcb_setup_t *setup = xcb_get_setup(XGetXCBConnection(dpy));
    m_minKeycode = setup->min_keycode;
    m_maxKeycode = setup->max_keycode;

    m_display = std::move(display);
    m_notifier = new QSocketNotifier(ConnectionNumber(dpy), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11HotKeyRegistrar::readEvents);
}

X11HotKeyRegistrar::~X11HotKeyRegistrar()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_display) {
        for (const auto &[combination, held] : m_grabs)
            ungrab(combination, held.variants);
        XFlush(m_display->get());
    }
}

// Changes made in one turn (register, then apply the enabled state) are applied
// together, so a name never grabs a combination only to let it go at once.
void X11HotKeyRegistrar::scheduleSync()
{
    if (m_syncQueued)
        return;
    m_syncQueued = true;
    QMetaObject::invokeMethod(this, &X11HotKeyRegistrar::sync, Qt::QueuedConnection);
}

void X11HotKeyRegistrar::sync()
{
    m_syncQueued = false;
    if (!m_display)
        return;
    if (m_modifiersStale)
        readModifierMap();

    std::map<Combination, QStringList> wanted;
    for (const QString &name : HotKeyTable::names()) {
        if (!m_table.isLive(name)) {
            m_reported.remove(name);
            continue;
        }
        const std::optional<Shortcut> shortcut = m_table.shortcut(name);
        if (!shortcut) {
            m_reported.remove(name);
            continue;
        }
        if (const std::optional<Combination> c = combination(*shortcut))
            wanted[*c].append(name);
        else
            report(name, QStringLiteral("hot key %1 (%2) has no key on this keyboard; it will not work")
                             .arg(name, describe(*shortcut)));
    }

    const QList<unsigned> variants = lockVariants();
    for (auto it = m_grabs.begin(); it != m_grabs.end();) {
        const auto w = wanted.find(it->first);
        if (w != wanted.end() && it->second.variants == variants) {
            it->second.names = w->second;
            ++it;
            continue;
        }
        ungrab(it->first, it->second.variants);
        if (m_armed.value(it->first.keycode, ~0u) == it->first.mask)
            m_armed.remove(it->first.keycode);
        it = m_grabs.erase(it);
    }

    for (const auto &[c, names] : wanted) {
        if (m_grabs.count(c)) {
            for (const QString &name : names)
                m_reported.remove(name);
            continue;
        }
        int error = 0;
        if (grab(c, variants, &error)) {
            m_grabs[c] = Grab{variants, names};
            for (const QString &name : names)
                m_reported.remove(name);
            continue;
        }
        for (const QString &name : names) {
            const QString keys = describe(m_table.shortcut(name).value_or(Shortcut{}));
            if (error == badAccess)
                report(name, QStringLiteral("hot key %1 (%2) is held by another program; it will not work").arg(name, keys));
            else
                report(name, QStringLiteral("hot key %1 (%2) cannot be registered (X error %3); it will not work")
                                 .arg(name, keys)
                                 .arg(error));
        }
    }

    xcb_flush(XGetXCBConnection(m_display->get()));
    // Replies waited for above may have brought events in with them.
    readEvents();
}

X11HotKeyRegistrar::Change X11HotKeyRegistrar::setShortcut(const QString &name, std::optional<Shortcut> shortcut)
{
    Change change = m_table.check(name, shortcut);
    if (change.ok() && shortcut && m_table.isWanted(name) && heldElsewhere(*shortcut)) {
        change.outcome = Change::Outcome::heldElsewhere;
        change.description = QStringLiteral("another program holds %1").arg(describe(*shortcut));
        return change;
    }
    return change.ok() ? m_table.setShortcut(name, shortcut) : change;
}

void X11HotKeyRegistrar::setSuspended(bool suspended)
{
    TableHotKeyRegistrar::setSuspended(suspended);
    sync();
    if (!m_display)
        return;
    // A flush only sends the requests; the server may still serve another client
    // first. A round trip makes the grabs' change done before this returns.
    xcb_connection_t *c = XGetXCBConnection(m_display->get());
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    readEvents();
}

// Tried by taking the combination and letting it go again; a combination this
// registrar holds itself is not held elsewhere.
bool X11HotKeyRegistrar::heldElsewhere(Shortcut shortcut)
{
    if (!m_display)
        return false;
    if (m_modifiersStale)
        readModifierMap();
    const std::optional<Combination> c = combination(shortcut);
    if (!c || m_grabs.count(*c))
        return false;
    const QList<unsigned> variants = lockVariants();
    int error = 0;
    if (!grab(*c, variants, &error))
        return error == badAccess;
    ungrab(*c, variants);
    xcb_flush(XGetXCBConnection(m_display->get()));
    return false;
}

// Which modifier bits Super, Alt and NumLock sit on in the current modifier map.
void X11HotKeyRegistrar::readModifierMap()
{
    m_modifiersStale = false;
    m_superMask = Mod4Mask;
    m_altMask = Mod1Mask;
    m_numLockMask = 0;

    xcb_connection_t *c = XGetXCBConnection(m_display->get());
    const xcb_get_modifier_mapping_cookie_t modCookie = xcb_get_modifier_mapping(c);
    const xcb_get_keyboard_mapping_cookie_t keyCookie =
        xcb_get_keyboard_mapping(c, xcb_keycode_t(m_minKeycode), uint8_t(m_maxKeycode - m_minKeycode + 1));
    xcb_get_modifier_mapping_reply_t *mods = xcb_get_modifier_mapping_reply(c, modCookie, nullptr);
    xcb_get_keyboard_mapping_reply_t *keys = xcb_get_keyboard_mapping_reply(c, keyCookie, nullptr);
    if (mods && keys) {
        const xcb_keycode_t *modKeys = xcb_get_modifier_mapping_keycodes(mods);
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(keys);
        const int perKeycode = keys->keysyms_per_keycode;
        const int symCount = xcb_get_keyboard_mapping_keysyms_length(keys);
        // Every bit the keys sit on: a key on two modifiers sets both when pressed.
        const auto bitsOf = [&](std::initializer_list<xcb_keysym_t> wantedSyms) -> unsigned {
            unsigned bits = 0;
            for (int mod = Mod1MapIndex; mod <= Mod5MapIndex; ++mod) {
                for (int k = 0; k < mods->keycodes_per_modifier; ++k) {
                    const int keycode = modKeys[mod * mods->keycodes_per_modifier + k];
                    if (keycode < m_minKeycode || keycode > m_maxKeycode)
                        continue;
                    // The key's own symbol only: XKB's stand-in keys (no symbol,
                    // then Super_L) tie virtual modifiers, not keys the user presses.
                    const int index = (keycode - m_minKeycode) * perKeycode;
                    if (perKeycode < 1 || index >= symCount)
                        continue;
                    for (const xcb_keysym_t s : wantedSyms) {
                        if (syms[index] == s)
                            bits |= 1u << mod;
                    }
                }
            }
            return bits;
        };
        if (const unsigned bits = bitsOf({XK_Super_L, XK_Super_R}))
            m_superMask = bits;
        if (const unsigned bits = bitsOf({XK_Alt_L, XK_Alt_R}))
            m_altMask = bits;
        m_numLockMask = bitsOf({XK_Num_Lock});
    }
    std::free(mods);
    std::free(keys);
}

std::optional<X11HotKeyRegistrar::Combination> X11HotKeyRegistrar::combination(Shortcut shortcut) const
{
    if (shortcut.keyCode < 0 || shortcut.keyCode > 0xFFFF)
        return std::nullopt;
    const std::optional<int> keycode = X11KeyPositions::x11KeyCode(quint16(shortcut.keyCode));
    if (!keycode || *keycode < m_minKeycode || *keycode > m_maxKeycode)
        return std::nullopt;
    unsigned mask = 0;
    if (shortcut.modifiers & HotKeyNames::commandMask)
        mask |= m_superMask;
    if (shortcut.modifiers & HotKeyNames::optionMask)
        mask |= m_altMask;
    if (shortcut.modifiers & HotKeyNames::controlMask)
        mask |= ControlMask;
    if (shortcut.modifiers & HotKeyNames::shiftMask)
        mask |= ShiftMask;
    return Combination{*keycode, mask};
}

// The same shortcut with CapsLock and NumLock on, so that neither lock stops it.
QList<unsigned> X11HotKeyRegistrar::lockVariants() const
{
    QList<unsigned> variants{0u, unsigned(LockMask)};
    if (m_numLockMask && m_numLockMask != LockMask) {
        variants.append(m_numLockMask);
        variants.append(m_numLockMask | LockMask);
    }
    return variants;
}

// All variants or none: a shortcut that works only with a lock on would be a puzzle.
bool X11HotKeyRegistrar::grab(const Combination &combination, const QList<unsigned> &variants, int *errorCode)
{
    xcb_connection_t *c = XGetXCBConnection(m_display->get());
    const xcb_window_t root = xcb_window_t(m_display->root());
    std::vector<xcb_void_cookie_t> cookies;
    for (const unsigned lock : variants) {
        // owner_events 0: every key of the grab comes to this connection, with the
        // root as its window, even while one of the program's own windows has focus.
        cookies.push_back(xcb_grab_key_checked(c, 0, root, uint16_t(combination.mask | lock), xcb_keycode_t(combination.keycode),
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    QList<unsigned> taken;
    int firstError = 0;
    for (qsizetype i = 0; i < variants.size(); ++i) {
        if (xcb_generic_error_t *error = xcb_request_check(c, cookies[size_t(i)])) {
            if (!firstError)
                firstError = error->error_code;
            std::free(error);
        } else {
            taken.append(variants[i]);
        }
    }
    if (!firstError)
        return true;
    ungrab(combination, taken);
    *errorCode = firstError;
    return false;
}

void X11HotKeyRegistrar::ungrab(const Combination &combination, const QList<unsigned> &variants)
{
    xcb_connection_t *c = XGetXCBConnection(m_display->get());
    const xcb_window_t root = xcb_window_t(m_display->root());
    for (const unsigned lock : variants)
        xcb_ungrab_key(c, xcb_keycode_t(combination.keycode), root, uint16_t(combination.mask | lock));
}

// How the user sees the shortcut on this keyboard, e.g. "Super+Shift+X": the
// key as the current layout prints it, else as the US keyboard does.
QString X11HotKeyRegistrar::describe(Shortcut shortcut) const
{
    const std::optional<int> keycode =
        shortcut.keyCode >= 0 && shortcut.keyCode <= 0xFFFF ? X11KeyPositions::x11KeyCode(quint16(shortcut.keyCode)) : std::nullopt;
    QString label = keycode ? keyLabel(*keycode) : QString();
    if (label.isEmpty())
        label = AnsiKeyLabels::label(shortcut.keyCode);
    return HotKeyTable::describe(shortcut, label);
}

// The first symbol of the key in the current layout when it prints a character
// ("X", ","); empty for other keys, whose US names read better than keysym names.
QString X11HotKeyRegistrar::keyLabel(int keycode) const
{
    if (!m_display || keycode < m_minKeycode || keycode > m_maxKeycode)
        return {};
    xcb_connection_t *c = XGetXCBConnection(m_display->get());
    xcb_get_keyboard_mapping_reply_t *reply =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, xcb_keycode_t(keycode), 1), nullptr);
    QString label;
    if (reply && xcb_get_keyboard_mapping_keysyms_length(reply) > 0) {
        const xcb_keysym_t sym = xcb_get_keyboard_mapping_keysyms(reply)[0];
        // Latin-1 keysyms are their characters.
        if ((sym > 0x20 && sym < 0x7F) || (sym > 0xA0 && sym <= 0xFF)) {
            label = QChar(char16_t(sym)).toUpper();
        } else if (const std::optional<quint16> position = X11KeyPositions::virtualKeyCode(keycode);
                   sym && (!position || AnsiKeyLabels::label(*position).isEmpty())) {
            if (const char *name = XKeysymToString(sym))
                label = QString::fromLatin1(name);
        }
    }
    std::free(reply);
    return label;
}

void X11HotKeyRegistrar::report(const QString &name, const QString &line)
{
    if (m_reported.value(name) == line)
        return;
    m_reported.insert(name, line);
    diagnostics::line(line);
}

void X11HotKeyRegistrar::readEvents()
{
    if (!m_display)
        return;
    Display *dpy = m_display->get();
    while (XPending(dpy) > 0) {
        XEvent event;
        XNextEvent(dpy, &event);
        handle(event);
    }
}

void X11HotKeyRegistrar::handle(XEvent &event)
{
    switch (event.type) {
    case KeyPress:
        press(int(event.xkey.keycode), event.xkey.state);
        return;
    case KeyRelease: {
        // Without detectable auto-repeat a held key repeats as release and press
        // pairs with one time stamp: not a release.
        Display *dpy = m_display->get();
        if (XEventsQueued(dpy, QueuedAfterReading) > 0) {
            XEvent next;
            XPeekEvent(dpy, &next);
            if (next.type == KeyPress && next.xkey.keycode == event.xkey.keycode && next.xkey.time == event.xkey.time) {
                XNextEvent(dpy, &next);
                return;
            }
        }
        m_lastKeyReleaseTime = event.xkey.time;
        release(int(event.xkey.keycode));
        return;
    }
    case MappingNotify:
        XRefreshKeyboardMapping(&event.xmapping);
        m_modifiersStale = true;
        scheduleSync();
        return;
    default:
        break;
    }
    if (m_xkbEventBase >= 0 && event.type == m_xkbEventBase) {
        const auto *xkb = reinterpret_cast<const XkbEvent *>(&event);
        if (xkb->any.xkb_type == XkbNewKeyboardNotify || xkb->any.xkb_type == XkbMapNotify) {
            m_modifiersStale = true;
            scheduleSync();
        }
    }
}

void X11HotKeyRegistrar::press(int keycode, unsigned state)
{
    // A press while armed is the key repeating.
    if (m_armed.contains(keycode))
        return;
    const unsigned held = state & modifierBits & ~m_numLockMask;
    if (m_grabs.count(Combination{keycode, held}))
        m_armed.insert(keycode, held);
}

// The modifiers may already be up (a quick tap lets them go first), so only the
// key itself counts.
void X11HotKeyRegistrar::release(int keycode)
{
    const auto armed = m_armed.constFind(keycode);
    if (armed == m_armed.constEnd())
        return;
    const Combination combination{keycode, *armed};
    m_armed.erase(armed);
    const auto held = m_grabs.find(combination);
    if (held == m_grabs.end())
        return;
    for (const QString &name : held->second.names) {
        for (const HotKeyTable::Handler &handler : m_table.liveHandlers(name))
            QMetaObject::invokeMethod(handler.context.data(), handler.run, Qt::QueuedConnection);
    }
}
