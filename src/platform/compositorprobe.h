#pragma once

// Whether a compositing manager runs on the display: only then can a window
// have translucent, rounded corners; without one its corners are cut by a mask.
class CompositorProbe
{
public:
    virtual ~CompositorProbe() = default;

    virtual bool isCompositing() const = 0;
};
