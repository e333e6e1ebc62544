/*
 * Sets the application palette from the desktop's colour-scheme preference, once in the
 * constructor and again on every colorSchemePreferenceChanged signal.
 */
#include "ui/applicationpalette.h"

#include "ui/palettes.h"

#include <QApplication>

ApplicationPalette::ApplicationPalette(DesktopAppearance &appearance, QObject *parent)
    : QObject(parent), m_appearance(appearance)
{
    connect(&m_appearance, &DesktopAppearance::colorSchemePreferenceChanged, this, &ApplicationPalette::apply);
    apply();
}

QPalette ApplicationPalette::paletteFor(DesktopAppearance::ColorSchemePreference preference)
{
    // Only the dark preference gives the dark palette; any other value gets the light one.
    return preference == DesktopAppearance::ColorSchemePreference::dark ? Palettes::dark() : Palettes::light();
}

void ApplicationPalette::apply()
{
    QApplication::setPalette(paletteFor(m_appearance.colorSchemePreference()));
}
