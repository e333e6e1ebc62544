#include "settings/settingcheckbox.h"

#include "settings/settingbinding.h"

#include <QSignalBlocker>

SettingCheckBox::SettingCheckBox(Settings &settings, const SettingKey<bool> &key, const QString &label, QWidget *parent)
    : WrappingCheckBox(label, parent)
{
    // Found by its key unless the view gives it an accessibility identifier.
    setObjectName(key.key());
    SettingBinding::follow(settings, key.key(), this, [this, &settings, key] {
        const QSignalBlocker blocker(this);
        setChecked(settings.get(key));
    });
    connect(this, &QCheckBox::toggled, this, [&settings, key](bool on) { settings.set(key, on); });
}
