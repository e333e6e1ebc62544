/*
 * Paints a rounded colour swatch. colors() returns either the flat colour or three stops made by
 * lighter(). paint() fills the rounded rect with that colour, or with the stops as a radial
 * gradient centred on the rect. It then strokes a one-pixel outline and restores the painter's
 * state.
 */
#include "history/colorbar.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

QColor ColorBar::lighter(const QColor &color, qreal amount)
{
    if (!color.isValid())
        return color;
    // Extended sRGB keeps components outside 0..1 as they are.
    const QColor rgb = color.toExtendedRgb();
    // Each component is moved by `amount` and clamped, so red 0.98 with lighterAmount 0.1 gives
    // 1.08, kept at 1.0.
    const auto shifted = [amount](float component) { return std::clamp(double(component) + amount, 0.0, 1.0); };
    return QColor::fromRgbF(float(shifted(rgb.redF())), float(shifted(rgb.greenF())), float(shifted(rgb.blueF())),
                            rgb.alphaF());
}

QList<QColor> ColorBar::colors(const QColor &color, bool withGradient)
{
    if (!withGradient)
        return {color};
    // The centre stop is darker by 0.05, the middle stop is the colour itself and the edge stop is
    // lighter by 0.1.
    return {lighter(color, darkerAmount), color, lighter(color, lighterAmount)};
}

void ColorBar::paint(QPainter &painter, const QRectF &rect, const QColor &color, bool withGradient,
                     const QColor &outline)
{
    // An empty rect gets neither fill nor outline.
    if (rect.isEmpty())
        return;
    const QList<QColor> stops = colors(color, withGradient);
    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (stops.size() == 1) {
        painter.fillPath(shape, stops.constFirst());
    } else {
        // The radius is half the longer side. On a 200 by 40 rect the edge stop is reached 100
        // pixels out, so along the short side only colours near the centre show.
        QRadialGradient gradient(rect.center(), std::max(rect.width(), rect.height()) * 0.5);
        for (qsizetype i = 0; i < stops.size(); ++i)
            gradient.setColorAt(qreal(i) / qreal(stops.size() - 1), stops.at(i));
        painter.fillPath(shape, gradient);
    }
    QPainterPath edge;
    // The path is inset by half a pixel so that the one-pixel pen covers the rect's outermost
    // pixels instead of straddling its border.
    edge.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(edge);
    painter.restore();
}
