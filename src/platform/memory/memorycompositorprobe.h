#pragma once

#include "platform/compositorprobe.h"

// A compositor that is there or not, as the test says.
class MemoryCompositorProbe : public CompositorProbe
{
public:
    explicit MemoryCompositorProbe(bool compositing = false) : m_compositing(compositing) {}

    void setCompositing(bool compositing) { m_compositing = compositing; }
    bool isCompositing() const override { return m_compositing; }

private:
    bool m_compositing;
};
