/*
 * Ties a check button to a login item in both directions: the item's changed signal updates the
 * check mark, a user toggle asks the item to change, and a refused change redisplays the item's
 * real state.
 */
#include "ui/launchatlogintoggle.h"

#include "platform/loginitem.h"

LaunchAtLoginToggle::LaunchAtLoginToggle(LoginItem &loginItem, const QString &text, QWidget *parent)
    : QCheckBox(text, parent), m_loginItem(loginItem)
{
    setObjectName(QStringLiteral("LaunchAtLoginToggle"));
    bind(this, m_loginItem);
}

void LaunchAtLoginToggle::bind(QAbstractButton *button, LoginItem &loginItem)
{
    showState(button, loginItem.isEnabled());
    QObject::connect(&loginItem, &LoginItem::changed, button, [button](bool enabled) { showState(button, enabled); });
    QObject::connect(button, &QAbstractButton::toggled, button, [button, &loginItem](bool on) {
        if (!loginItem.setEnabled(on))
            showState(button, loginItem.isEnabled());
    });
}

void LaunchAtLoginToggle::showState(QAbstractButton *button, bool enabled)
{
    // Blocks signals so that setting the mark does not emit toggled, which would call setEnabled
    // again.
    const QSignalBlocker blocker(button);
    button->setChecked(enabled);
}

void LaunchAtLoginToggle::showEvent(QShowEvent *event)
{
    showState(this, m_loginItem.isEnabled());
    QCheckBox::showEvent(event);
}
