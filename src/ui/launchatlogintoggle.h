#pragma once

#include <QCheckBox>

class LoginItem;
class QAbstractButton;

// The launch-at-login switch of the Getting Started startup page and the General
// pane. Every switch over the same login item shows its state: the item reports
// each change, also one made elsewhere, and a change that failed snaps back to
// what is true. A switch reads the state again whenever it is shown (another
// program may have changed the autostart entry meanwhile).
class LaunchAtLoginToggle : public QCheckBox
{
    Q_OBJECT
public:
    LaunchAtLoginToggle(LoginItem &loginItem, const QString &text, QWidget *parent = nullptr);

    // Makes any check button such a switch (the General pane's wraps its text).
    static void bind(QAbstractButton *button, LoginItem &loginItem);
    // Shows a state without acting on it.
    static void showState(QAbstractButton *button, bool enabled);

protected:
    void showEvent(QShowEvent *event) override;

private:
    LoginItem &m_loginItem;
};
