#pragma once

#include "support/xvfbsession.h"

#include <cstdlib>
#include <xcb/xcb.h>

// Another X client: grabs keys of its own and tells whether a combination is free.
class ForeignClient
{
public:
    ForeignClient()
    {
        m_connection = xcb_connect(XvfbSession::current().display().toLocal8Bit().constData(), nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~ForeignClient() { xcb_disconnect(m_connection); }

    // 0 or the X error code.
    int grab(int keycode, unsigned mask)
    {
        xcb_generic_error_t *error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 1, m_root, uint16_t(mask), xcb_keycode_t(keycode),
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const int code = error ? error->error_code : 0;
        free(error);
        return code;
    }
    void ungrab(int keycode, unsigned mask)
    {
        xcb_ungrab_key(m_connection, xcb_keycode_t(keycode), m_root, uint16_t(mask));
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    // Whether some client holds the combination (BadAccess for us).
    bool heldElsewhere(int keycode, unsigned mask)
    {
        const int error = grab(keycode, mask);
        if (error == 0)
            ungrab(keycode, mask);
        return error == 10;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
};
