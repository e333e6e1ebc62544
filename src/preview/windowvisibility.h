#pragma once

#include <QObject>

// Whether the preview window is on screen. Written only from the window's
// visibilityChanged (the window manager connects the two); the preview builds
// its content only while it is true.
class WindowVisibility : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isVisible READ isVisible WRITE setVisible NOTIFY isVisibleChanged)
public:
    using QObject::QObject;

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

signals:
    void isVisibleChanged(bool visible);

private:
    bool m_visible = false;
};
