#pragma once

// Opens the settings window, at the Appearance pane when asked; the history and
// preview windows are put away first. The window manager serves it.
class SettingsWindowOpening
{
public:
    virtual ~SettingsWindowOpening() = default;

    virtual void showSettingsWindow(bool showAppearance) = 0;
};
