#pragma once

#include "app/statusmenutarget.h"

#include <QStringList>

// Stands in for the window manager behind the status menu: notes each request by name.
struct RecordingMenuTarget : StatusMenuTarget
{
    void showAboutWindow() override { calls << QStringLiteral("about"); }
    void toggleAppWindow() override { calls << QStringLiteral("toggle"); }
    void showSettingsWindow(bool showAppearance) override
    {
        calls << (showAppearance ? QStringLiteral("settings appearance") : QStringLiteral("settings"));
    }
    void hideAppWindow() override { calls << QStringLiteral("hide"); }
    void quitApp() override { calls << QStringLiteral("quit"); }
    QStringList calls;
};
