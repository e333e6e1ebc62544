#pragma once

#include <QCheckBox>

class LoginItem;

// The launch-at-login switch. Every switch over the same login item shows its
// state: the item reports each change, also one made elsewhere, and a change
// that failed snaps back to what is true.
class LaunchAtLoginToggle : public QCheckBox
{
    Q_OBJECT
public:
    LaunchAtLoginToggle(LoginItem &loginItem, const QString &text, QWidget *parent = nullptr);

private:
    void showState(bool enabled);

    LoginItem &m_loginItem;
};
