#pragma once

#include "settings/settingscontainer.h"

class Settings;

// The Appearance pane: the colour scheme of the history and preview windows, the
// tray icon's bounce, what the history rows show, where long texts are cut, and
// how the preview behaves. The pane only writes the settings; the windows that
// read them follow by themselves.
class AppearanceView : public SettingsContainer
{
    Q_OBJECT
public:
    static constexpr int contentWidth = 490;

    explicit AppearanceView(Settings &settings, QWidget *parent = nullptr);

    // The colour-scheme picker's choice (0 system, 1 light, 2 dark) as the
    // setting: light, dark, or none, which removes the stored preference.
    void applySchemeSelection(int selection);

private:
    QWidget *makeSchemePicker();
    QWidget *makeTruncationPicker();

    Settings &m_settings;
};
