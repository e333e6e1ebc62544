#pragma once

#include <QWidget>

// A top-level window that tells when the program shows it (true) or puts it
// away (false). What the window system does on its own (iconifying, switching
// desktops) is not reported: the window stays visible to the program then.
class ObservableWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ObservableWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

signals:
    void visibilityChanged(bool visible);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};
