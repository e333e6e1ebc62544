#include "preview/roundedrectangle.h"

QPainterPath RoundedRectangle::path(const QRectF &rect) const
{
    const qreal r = cornerRadius;
    const qreal d = 2 * r;
    // Angles in degrees, 0 at three o'clock, positive counter-clockwise on screen:
    // each corner turns clockwise, hence the sweep of -90.
    QPainterPath path;
    path.moveTo(rect.left(), rect.top() + r);
    path.arcTo(QRectF(rect.left(), rect.top(), d, d), 180, -90);
    path.lineTo(rect.center().x() - topGapWidth / 2, rect.top());
    path.moveTo(rect.center().x() + topGapWidth / 2, rect.top());
    path.lineTo(rect.right() - r, rect.top());
    path.arcTo(QRectF(rect.right() - d, rect.top(), d, d), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - r);
    path.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 0, -90);
    path.lineTo(rect.left() + r, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), 270, -90);
    path.lineTo(rect.left(), rect.top() + r);
    return path;
}
