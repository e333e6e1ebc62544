#pragma once

#include "preview/observablewindow.h"

#include <QEasingCurve>
#include <QRect>

class QAbstractAnimation;
class QParallelAnimationGroup;
class QPropertyAnimation;

// The floating panel beside the history window. It slides out from under the
// history window's right edge (geometry and opacity animated) and slides back
// to put itself away. A frameless tool window without a parent: a child of the
// history window would be stacked above it by the window manager; shown first
// and the history window raised after, it stays below. It never takes the
// keyboard, so the history's search field keeps it.
//
// The window is as wide as the preview's content (332), not as the history
// window: on X11 even transparent parts of a window take clicks.
//
// A plain QWidget::hide() puts it away at once, stopping any slide.
class PreviewWindow : public ObservableWindow
{
    Q_OBJECT
public:
    static constexpr int contentWidth = 332;
    static constexpr int defaultHeight = 445;
    static constexpr int slideInDuration = 350;
    static constexpr int slideOutDuration = 250;
    // How far under the history window the slide starts, in gaps.
    static constexpr int startOverlap = 6;

    explicit PreviewWindow(QWidget *parent = nullptr);

    // Fills the window (owned by it).
    void setContentView(QWidget *view);

    // Slides in to stand `gap` to the right of the history window, as tall as it,
    // starting under it at opacity 0. Nothing while visible or sliding.
    void show(QWidget *historyWindow, int gap);
    // Slides out to the left and then puts the window away. Nothing while hidden
    // or sliding out; during the slide-in it turns back from where it is.
    void hide();
    bool isAnimating() const { return m_slide != Slide::none; }

    // The running slide, so tests can jump to its end.
    QAbstractAnimation *animation() const;
    static QEasingCurve easingCurve();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    enum class Slide { none, in, out };

    void slide(Slide direction, const QRect &from, const QRect &to, qreal fromOpacity, qreal toOpacity, int duration);
    void slideFinished();
    void stopSlide();

    QParallelAnimationGroup *m_group;
    QPropertyAnimation *m_geometry;
    QPropertyAnimation *m_opacity;
    Slide m_slide = Slide::none;
};
