#pragma once

#include <QMenu>

// The status item's menu. Its items' shortcuts (Ctrl+Q, Ctrl+comma) are shown
// as labels, and typed while the menu is open they close it and run the item:
// a shortcut of a menu that belongs to no window is not dispatched by Qt.
class StatusMenu : public QMenu
{
    Q_OBJECT
public:
    using QMenu::QMenu;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
