/*
 * Reports whether a compositing manager runs by interning _NET_WM_CM_S<screen> without creating it
 * and asking the server who owns that selection; any failed reply counts as no compositor.
 */
#include "platform/x11/x11compositorprobe.h"

#include "platform/x11/x11display.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// XCB replies are allocated with malloc, so the unique_ptrs release them with free.
struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};

} // namespace

bool X11CompositorProbe::isCompositing() const
{
    xcb_connection_t *c = X11Display::applicationConnection();
    if (!c)
        return false;
    // Screen 1 of the display gives the name _NET_WM_CM_S1.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(X11Display::applicationScreenNumber());
    std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr));
    // only_if_exists: no atom means no compositor ever announced itself.
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, FreeDeleter> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}
