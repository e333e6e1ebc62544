#pragma once

#include <QPainterPath>
#include <QRectF>

// The outline of a recognised-content panel: a rounded rectangle whose top edge
// is open in the middle, where the panel's symbol sits. Not closed: the gap is
// the only opening.
struct RoundedRectangle
{
    qreal cornerRadius = 15;
    qreal topGapWidth = 27;

    QPainterPath path(const QRectF &rect) const;
};
