/*
 * Records X error codes into a file-wide value while the trap lives, then puts back the previous
 * handler and the previously recorded code for an enclosing trap.
 */
#include "platform/x11/x11errortrap.h"

#include <X11/Xlib.h>

namespace {

int trappedError = 0;

int recordError(Display *, XErrorEvent *event)
{
    trappedError = event->error_code;
    return 0;
}

} // namespace

X11ErrorTrap::X11ErrorTrap(Display *display)
    : m_display(display), m_previousError(trappedError)
{
    // Syncing before the handler changes sends errors of earlier requests to the handler in place
    // then.
    if (m_display)
        XSync(m_display, False);
    trappedError = 0;
    m_previousHandler = reinterpret_cast<void *>(XSetErrorHandler(recordError));
}

X11ErrorTrap::~X11ErrorTrap()
{
    if (m_display)
        XSync(m_display, False);
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(m_previousHandler));
    trappedError = m_previousError;
}

bool X11ErrorTrap::sync()
{
    if (m_display)
        XSync(m_display, False);
    return trappedError == 0;
}
