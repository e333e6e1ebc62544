#pragma once

#include "platform/desktopappearance.h"

// The desktop's preference as the test sets it; a change is announced like the desktop's.
class MemoryDesktopAppearance : public DesktopAppearance
{
    Q_OBJECT
public:
    using DesktopAppearance::DesktopAppearance;

    ColorSchemePreference colorSchemePreference() const override { return m_preference; }
    void setColorSchemePreference(ColorSchemePreference preference)
    {
        if (m_preference == preference)
            return;
        m_preference = preference;
        emit colorSchemePreferenceChanged();
    }

private:
    ColorSchemePreference m_preference = ColorSchemePreference::none;
};
