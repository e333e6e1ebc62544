#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

// Acts on the alert once it is up, from inside its modal loop.
inline void whenAlertShown(std::function<void(QMessageBox *)> action)
{
    QTimer::singleShot(0, [action] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            whenAlertShown(action);
            return;
        }
        action(box);
    });
}
