#pragma once

#include <QObject>

class QWidget;
class Settings;

// Gives a window's root widget the colour scheme the user chose in the
// settings ("selectedColorScheme"): the light or the dark palette, or, with no
// choice, the application's palette, which follows the desktop. Applied at once
// and again whenever the setting is written. Owned by the root widget.
class ColorSchemeModifier : public QObject
{
    Q_OBJECT
public:
    ColorSchemeModifier(Settings &settings, QWidget *root);

    void apply();

private:
    Settings &m_settings;
    QWidget *m_root;
};
