#pragma once

#include "platform/statusitem.h"

#include <QSystemTrayIcon>

// The status item as a QSystemTrayIcon (XEmbed or StatusNotifierItem, as the
// desktop offers).
class SystemTrayStatusItem : public StatusItem
{
    Q_OBJECT
public:
    explicit SystemTrayStatusItem(QObject *parent = nullptr);

    bool isTrayAvailable() const override;
    void show() override;
    void setIcon(const QIcon &icon) override;
    void setMenu(QMenu *menu) override;
    QSize iconSize() const override;
    // Where the tray shows the icon (empty until it docks).
    QRect geometry() const { return m_tray.geometry(); }

private:
    QSystemTrayIcon m_tray;
};
