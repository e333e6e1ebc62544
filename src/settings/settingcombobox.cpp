/*
 * Builds a combo box over fixed choices that shows the stored index through `show` and writes only
 * user activations that differ from it.
 */
#include "settings/settingcombobox.h"

#include "settings/settingbinding.h"

#include <QSignalBlocker>

SettingComboBox::SettingComboBox(const QStringList &choices, Settings *settings, const QString &key,
                                 std::function<int()> read, std::function<void(int)> write, QWidget *parent)
    : QComboBox(parent)
{
    addItems(choices);
    if (settings)
        SettingBinding::follow(*settings, key, this, [this, read] { show(read()); });
    else
        show(read());
    connect(this, &QComboBox::activated, this, [this, write](int index) {
        // m_shown is -1 while blank, so picking the shown index again writes nothing.
        if (index == m_shown)
            return;
        m_shown = index;
        write(index);
    });
}

void SettingComboBox::show(int index)
{
    const QSignalBlocker blocker(this);
    // An index outside the choices, such as read's -1, shows blank.
    m_shown = index >= 0 && index < count() ? index : -1;
    setCurrentIndex(m_shown);
}
