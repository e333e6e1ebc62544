#pragma once

#include "platform/windowsystem.h"

#include <QList>
#include <QPointer>
#include <QWindow>

// Records what it is asked; activation is Qt's own.
class MemoryWindowSystem : public WindowSystem
{
public:
    void skipTaskbar(QWindow *window) override { skipped.append(window); }
    void activate(QWindow *window) override
    {
        activated.append(window);
        window->requestActivate();
    }

    QList<QPointer<QWindow>> skipped;
    QList<QPointer<QWindow>> activated;
};
