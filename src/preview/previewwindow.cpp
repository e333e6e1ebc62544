/*
 * Animates a frameless, always-on-top tool window in and out beside a given window. slide() sets
 * up the geometry and opacity animations, which run together in one group. m_slide records which
 * way the window is going. slideFinished, called on the group's finished signal, puts the window
 * away after a slide out and restores its opacity. stopSlide resets the direction, since a stopped
 * group emits no finished signal. hideEvent uses stopSlide when the window is hidden without a
 * slide.
 */
#include "preview/previewwindow.h"

#include <QHideEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>

PreviewWindow::PreviewWindow(QWidget *parent)
    : ObservableWindow(parent,
                       Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_group(new QParallelAnimationGroup(this))
    , m_geometry(new QPropertyAnimation(this, "geometry", m_group))
    , m_opacity(new QPropertyAnimation(this, "windowOpacity", m_group))
{
    setObjectName(QStringLiteral("PreviewWindow"));
    // Together with WindowDoesNotAcceptFocus, showing the window leaves the active window as it
    // was.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(contentWidth, defaultHeight);
    for (QPropertyAnimation *animation : {m_geometry, m_opacity}) {
        animation->setEasingCurve(easingCurve());
        m_group->addAnimation(animation);
    }
    connect(m_group, &QAbstractAnimation::finished, this, &PreviewWindow::slideFinished);
}

void PreviewWindow::setContentView(QWidget *view)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view);
}

QAbstractAnimation *PreviewWindow::animation() const
{
    return m_group;
}

QEasingCurve PreviewWindow::easingCurve()
{
    // Ease in and out, the desktop's usual timing for a panel.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}

void PreviewWindow::show(QWidget *historyWindow, int gap)
{
    if (!historyWindow || isVisible() || isAnimating())
        return;
    const QRect history = historyWindow->geometry();
    const int right = history.x() + history.width();
    // Take gap 6 and a history window whose right edge is at x 500: the slide starts at x 506 − 36
    // = 470, under the history window, and ends at x 506. The start keeps this window's current
    // height; the end takes the history window's height.
    const QRect start(right + gap - startOverlap * gap, history.y(), width(), height());
    const QRect end(right + gap, history.y(), width(), history.height());
    setGeometry(start);
    setWindowOpacity(0);
    QWidget::show();
    // Below the history window: both stay on top of other windows, the history window over this one.
    historyWindow->raise();
    slide(Slide::in, start, end, 0, 1, slideInDuration);
}

void PreviewWindow::hide()
{
    if (!isVisible() || m_slide == Slide::out)
        return;
    // A slide-in still running turns back from where it is.
    stopSlide();
    const QRect from = geometry();
    // Starts from the current geometry and opacity and moves one window width to the left, down to
    // opacity 0.
    slide(Slide::out, from, from.translated(-from.width(), 0), windowOpacity(), 0, slideOutDuration);
}

void PreviewWindow::slide(Slide direction, const QRect &from, const QRect &to, qreal fromOpacity, qreal toOpacity,
                          int duration)
{
    m_slide = direction;
    m_geometry->setStartValue(from);
    m_geometry->setEndValue(to);
    m_geometry->setDuration(duration);
    m_opacity->setStartValue(fromOpacity);
    m_opacity->setEndValue(toOpacity);
    m_opacity->setDuration(duration);
    m_group->start();
}

void PreviewWindow::slideFinished()
{
    const Slide finished = m_slide;
    // Cleared before hiding, so the hideEvent this causes sees no running slide and neither stops
    // nor resets anything.
    m_slide = Slide::none;
    if (finished == Slide::out) {
        QWidget::hide();
        // Opacity goes back to 1 for a later plain show.
        setWindowOpacity(1);
    }
}

void PreviewWindow::stopSlide()
{
    // Stopping does not emit finished().
    m_slide = Slide::none;
    m_group->stop();
}

void PreviewWindow::hideEvent(QHideEvent *event)
{
    // Put away without the slide (settings or About opening): nothing runs on, and
    // the next show starts clean.
    if (!event->spontaneous() && isAnimating()) {
        stopSlide();
        setWindowOpacity(1);
    }
    ObservableWindow::hideEvent(event);
}
