/*
 * Binds a horizontal slider to one key: `read` sets its position with signals blocked, and each
 * valueChanged outside that blocked update calls `write`.
 */
#include "settings/settingslider.h"

#include "settings/settingbinding.h"

#include <QSignalBlocker>

SettingSlider::SettingSlider(int minimum, int maximum, Settings &settings, const QString &key,
                             std::function<int()> read, std::function<void(int)> write, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    setRange(minimum, maximum);
    SettingBinding::follow(settings, key, this, [this, read] {
        const QSignalBlocker blocker(this);
        setValue(read());
    });
    connect(this, &QSlider::valueChanged, this, [write](int position) { write(position); });
}
