#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <optional>

class QPainter;
class QRectF;

// Symbols and images (ResourceNames) drawn from the SVGs in the resources, at the size and
// device pixel ratio they are shown at, so they stay sharp on every screen.
// Symbols are drawn in black and tinted here; images keep their own colours.
// A missing or broken file gives an empty pixmap (nothing is drawn), never an error.
// Rendered pixmaps are kept in the pixmap cache; GUI thread only.
namespace Symbols {

// The SVG at `path` fitted into `size` (aspect ratio kept, centred); with a tint,
// every drawn pixel takes the tint's colour (its coverage kept).
QPixmap render(const QString &path, QSize size, qreal devicePixelRatio, const std::optional<QColor> &tint);

// The symbol fitted into `size` (aspect ratio kept, centred), every drawn pixel in `color`.
QPixmap tinted(const QString &name, QSize size, qreal devicePixelRatio, const QColor &color);
// An image asset fitted into `size`, untinted.
QPixmap image(const QString &name, QSize size, qreal devicePixelRatio);

// Paints a tinted symbol into a rectangle of the painter's device.
void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);

} // namespace Symbols
