#pragma once

// What the preview's auto-open rule asks of the window manager: whether the
// history window is on screen, and to slide the preview window in beside it.
class PreviewOpening
{
public:
    virtual ~PreviewOpening() = default;

    virtual bool isAppWindowVisible() const = 0;
    // Slides the preview window in beside the history window (gap 6); does nothing
    // while it is visible or sliding.
    virtual void showPreviewWindow() = 0;
};
