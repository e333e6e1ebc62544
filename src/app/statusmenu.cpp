/*
 * Runs the first enabled menu item whose shortcut equals the typed key, closing the menu first;
 * any other key gets QMenu's own handling.
 */
#include "app/statusmenu.h"

#include <QKeyEvent>

void StatusMenu::keyPressEvent(QKeyEvent *event)
{
    const QKeySequence typed(event->keyCombination());
    const QList<QAction *> items = actions();
    for (QAction *action : items) {
        if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == typed) {
            event->accept();
            close();
            action->trigger();
            return;
        }
    }
    QMenu::keyPressEvent(event);
}
