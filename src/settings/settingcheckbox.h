#pragma once

#include "core/settings.h"
#include "settings/wrappingcheckbox.h"

// A labelled check box bound to a Boolean key: it shows the stored value, writes
// the key when the user toggles it, and follows writes made elsewhere.
class SettingCheckBox : public WrappingCheckBox
{
    Q_OBJECT
public:
    SettingCheckBox(Settings &settings, const SettingKey<bool> &key, const QString &label, QWidget *parent = nullptr);
};
