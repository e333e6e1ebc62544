#pragma once

#include "settings/settingscontainer.h"

#include <array>

class Settings;

// The Search pane: how the history's search matches, and how long it waits
// after the last keystroke.
class SearchSettingsView : public SettingsContainer
{
    Q_OBJECT
public:
    static constexpr int contentWidth = 500;
    // The delay's positions, written exactly as listed: 0.05 + 2 * 0.05 would be
    // 0.15000000000000002, not the default 0.15.
    static constexpr std::array<double, 6> debounceIntervals{0.05, 0.10, 0.15, 0.20, 0.25, 0.30};

    explicit SearchSettingsView(Settings &settings, QWidget *parent = nullptr);

    // The position that shows a stored interval: the nearest one, the ends for
    // anything beyond them.
    static int debouncePosition(double interval);

private:
    QWidget *makeDebounceSlider();

    Settings &m_settings;
};
