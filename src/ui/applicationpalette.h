#pragma once

#include "platform/desktopappearance.h"

#include <QObject>
#include <QPalette>

// The application's palette follows the desktop's colour scheme: the dark
// palette when the desktop prefers dark, the light one otherwise. Windows that
// follow the system (every window without a scheme of its own) take it unaided.
// Set at once and again on every change of the desktop's preference.
class ApplicationPalette : public QObject
{
    Q_OBJECT
public:
    explicit ApplicationPalette(DesktopAppearance &appearance, QObject *parent = nullptr);

    static QPalette paletteFor(DesktopAppearance::ColorSchemePreference preference);

    void apply();

private:
    DesktopAppearance &m_appearance;
};
