/*
 * Passes on the show and hide events the program causes, not those the window system causes,
 * through visibilityChanged, after the base widget has handled each one.
 */
#include "preview/observablewindow.h"

#include <QHideEvent>
#include <QShowEvent>

ObservableWindow::ObservableWindow(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void ObservableWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        emit visibilityChanged(true);
}

void ObservableWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        emit visibilityChanged(false);
}
