#pragma once

#include <QColor>
#include <QList>
#include <QRectF>

class QPainter;

// A colour swatch: the average colour of an image entry, slightly darker at its
// centre and lighter towards its edge, or a flat swatch of a colour found in a
// text; rounded, with a thin outline.
class ColorBar
{
public:
    static constexpr qreal cornerRadius = 15;
    static constexpr qreal darkerAmount = -0.05;
    static constexpr qreal lighterAmount = 0.1;

    // Each of red, green and blue raised by `amount` (lowered when negative) in sRGB,
    // kept within 0 to 1; alpha as it was. A colour that is no colour stays as it is.
    static QColor lighter(const QColor &color, qreal amount);
    // The gradient's three stops (centre, middle, edge), or the colour alone.
    static QList<QColor> colors(const QColor &color, bool withGradient);

    static void paint(QPainter &painter, const QRectF &rect, const QColor &color, bool withGradient,
                      const QColor &outline);
};
