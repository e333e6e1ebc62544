#include "ui/launchatlogintoggle.h"

#include "platform/loginitem.h"

LaunchAtLoginToggle::LaunchAtLoginToggle(LoginItem &loginItem, const QString &text, QWidget *parent)
    : QCheckBox(text, parent), m_loginItem(loginItem)
{
    setObjectName(QStringLiteral("LaunchAtLoginToggle"));
    showState(m_loginItem.isEnabled());
    connect(&m_loginItem, &LoginItem::changed, this, &LaunchAtLoginToggle::showState);
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loginItem.setEnabled(on))
            showState(m_loginItem.isEnabled());
    });
}

void LaunchAtLoginToggle::showState(bool enabled)
{
    const QSignalBlocker blocker(this);
    setChecked(enabled);
}
