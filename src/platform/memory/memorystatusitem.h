#pragma once

#include "platform/statusitem.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QMenu>

// A status item for tests: records what it shows; tests click it by hand.
class MemoryStatusItem : public StatusItem
{
    Q_OBJECT
public:
    using StatusItem::StatusItem;

    bool isTrayAvailable() const override { return trayAvailable; }
    void show() override { ++shows; }
    void setIcon(const QIcon &icon) override { icons.append(icon); }
    void setMenu(QMenu *m) override { menu = m; }
    QSize iconSize() const override { return size; }

    void click() { emit clicked(); }

    bool trayAvailable = true;
    int shows = 0;
    QList<QIcon> icons;
    QPointer<QMenu> menu;
    QSize size{22, 22};
};
