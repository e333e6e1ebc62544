/*
 * Wraps Fusion in a proxy style that draws scroll bars as a lone rounded handle. subControlRect
 * computes the handle from the bar's range and page step and lays the page areas around it, so
 * painting and mouse hit tests use the same geometry. drawComplexControl only paints the slider
 * rect it takes from there. apply gives each scroll bar its own style instance, parented to the
 * bar, and turns on hover events so the handle can react to the pointer.
 */
#include "ui/slimscrollbarstyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <algorithm>

SlimScrollBarStyle::SlimScrollBarStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void SlimScrollBarStyle::apply(QScrollBar *bar)
{
    auto *style = new SlimScrollBarStyle;
    style->setParent(bar);
    bar->setStyle(style);
    // Without WA_Hover the style option never carries State_MouseOver, so the hover shade would
    // never appear.
    bar->setAttribute(Qt::WA_Hover);
}

int SlimScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent: return extent;
    case PM_ScrollBarSliderMin: return minimumHandleLength;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int SlimScrollBarStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                  QStyleHintReturn *returnData) const
{
    // Returning false turns off the scroll bar's built-in context menu.
    if (hint == SH_ScrollBar_ContextMenu)
        return false;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect SlimScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                         SubControl subControl, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const QRect area = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? area.width() : area.height();
    // Computed in 64 bits because maximum minus minimum can exceed the int range for extreme
    // ranges.
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    int handle = length;
    // The handle length is proportional to the visible share. For example, a 300-pixel bar with
    // range 0..900 and page step 100 gets 300·100/1000 = 30, which is raised to the 32 minimum. An
    // empty range keeps the full length, and the minimum is capped at the bar length for very
    // short bars.
    if (range > 0)
        handle = int(std::clamp<qint64>(qint64(length) * bar->pageStep / (range + bar->pageStep),
                                        std::min(minimumHandleLength, length), length));
    // The position is mapped over the free travel, the length minus the handle, so the handle's
    // far edge lands exactly on the end at the maximum.
    const int position = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle,
                                                 bar->upsideDown);
    const auto along = [&](int from, int size) {
        return horizontal ? QRect(area.left() + from, area.top(), size, area.height())
                          : QRect(area.left(), area.top() + from, area.width(), size);
    };
    switch (subControl) {
    case SC_ScrollBarSlider: return along(position, handle);
    case SC_ScrollBarSubPage: return along(0, position);
    case SC_ScrollBarAddPage: return along(position + handle, length - position - handle);
    case SC_ScrollBarGroove: return area;
    // Arrows and any other sub-controls get empty rects, so they can never be hit.
    default: return {}; // no arrows
    }
}

void SlimScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                            QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // With nothing to scroll, nothing is drawn.
    if (bar->maximum <= bar->minimum)
        return;
    const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const QRectF shape = horizontal
        ? QRectF(handle.left() + 2, handle.center().y() - handleWidth / 2.0 + 0.5, handle.width() - 4, handleWidth)
        : QRectF(handle.center().x() - handleWidth / 2.0 + 0.5, handle.top() + 2, handleWidth, handle.height() - 4);
    QColor color = bar->palette.color(QPalette::WindowText);
    const bool active = bar->activeSubControls & SC_ScrollBarSlider;
    // The handle is darkest while pressed on it, lighter under the pointer, and faintest when
    // idle; a press elsewhere on the bar shows only the hover or idle shade.
    if (bar->state & State_Sunken && active)
        color.setAlphaF(0.55f);
    else if (bar->state & State_MouseOver)
        color.setAlphaF(0.4f);
    else
        color.setAlphaF(0.25f);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawRoundedRect(shape, handleWidth / 2.0, handleWidth / 2.0);
    painter->restore();
}
