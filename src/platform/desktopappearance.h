#pragma once

#include <QObject>

// The desktop's appearance as the user chose it for every program: the colour
// scheme that windows following the system take.
class DesktopAppearance : public QObject
{
    Q_OBJECT
public:
    enum class ColorSchemePreference { none, dark, light };

    using QObject::QObject;

    // None until the desktop has answered, and where it states no preference.
    virtual ColorSchemePreference colorSchemePreference() const = 0;

signals:
    void colorSchemePreferenceChanged();
};
