#pragma once

#include "platform/compositorprobe.h"

// A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs
// (EWMH). Asked of the X server on the application's own connection: one short
// round trip to the server, never to another program. No X connection, no compositor.
class X11CompositorProbe : public CompositorProbe
{
public:
    bool isCompositing() const override;
};
