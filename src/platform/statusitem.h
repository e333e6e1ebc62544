#pragma once

#include <QObject>
#include <QSize>

class QIcon;
class QMenu;

// The program's item in the desktop's status area (the system tray): an icon
// with a menu. It appears when shown; a desktop without a tray shows it as
// soon as one starts.
class StatusItem : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the desktop has a tray right now.
    virtual bool isTrayAvailable() const = 0;
    virtual void show() = 0;
    virtual void setIcon(const QIcon &icon) = 0;
    // The menu the tray opens on a secondary click; the item does not own it.
    virtual void setMenu(QMenu *menu) = 0;
    // The size of the icon in the tray, in device-independent pixels.
    virtual QSize iconSize() const = 0;

signals:
    // A primary (left) click on the icon.
    void clicked();
};
