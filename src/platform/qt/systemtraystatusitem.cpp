#include "platform/qt/systemtraystatusitem.h"

SystemTrayStatusItem::SystemTrayStatusItem(QObject *parent) : StatusItem(parent)
{
    // Two clicks in quick succession come as a trigger and a double click:
    // the second is a click all the same.
    connect(&m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit clicked();
    });
}

bool SystemTrayStatusItem::isTrayAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayStatusItem::show()
{
    m_tray.show();
}

void SystemTrayStatusItem::setIcon(const QIcon &icon)
{
    m_tray.setIcon(icon);
}

void SystemTrayStatusItem::setMenu(QMenu *menu)
{
    m_tray.setContextMenu(menu);
}

// Trays are 16 to 24 pixels high (icewm's is 24); before it docks the icon
// has no size yet, and the usual 22 serves.
QSize SystemTrayStatusItem::iconSize() const
{
    const QSize size = m_tray.geometry().size();
    if (size.width() < 8 || size.height() < 8)
        return QSize(22, 22);
    return size;
}
