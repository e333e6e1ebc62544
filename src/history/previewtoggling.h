#pragma once

// Shows the preview window beside the history window, or puts it away: what the
// history window's preview button and Ctrl+P ask of the window manager.
class PreviewToggling
{
public:
    virtual ~PreviewToggling() = default;

    virtual void togglePreviewWindow() = 0;
};
