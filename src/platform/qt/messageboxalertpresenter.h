#pragma once

#include "platform/alertpresenter.h"

#include <QPointer>
#include <QWidget>

// Alerts as modal QMessageBoxes with the given buttons in the given order.
class MessageBoxAlertPresenter : public AlertPresenter
{
public:
    explicit MessageBoxAlertPresenter(QWidget *parent = nullptr);

    int runModal(const AlertSpec &alert) override;

private:
    QPointer<QWidget> m_parent;
};
