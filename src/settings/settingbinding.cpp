/*
 * Runs `show` at once, then again on each Settings::changed naming `key`, until `control` is
 * destroyed.
 */
#include "settings/settingbinding.h"

#include "core/settings.h"

#include <QObject>

void SettingBinding::follow(Settings &settings, const QString &key, QObject *control, const std::function<void()> &show)
{
    show();
    QObject::connect(&settings, &Settings::changed, control, [key, show](const QString &changed) {
        if (changed == key)
            show();
    });
}
