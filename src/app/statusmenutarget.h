#pragma once

// What the status menu's items ask of the program. The window manager serves
// it; quitting is its too, because the windows go first.
class StatusMenuTarget
{
public:
    virtual ~StatusMenuTarget() = default;

    virtual void showAboutWindow() = 0;
    // Shows the history window when it is hidden, else hides it.
    virtual void toggleAppWindow() = 0;
    // Opens the settings window at the Appearance pane, or at the pane last shown.
    virtual void showSettingsWindow(bool showAppearance) = 0;
    // Puts the program's windows away (before an update check brings up its dialog).
    virtual void hideAppWindow() = 0;
    virtual void quitApp() = 0;
};
