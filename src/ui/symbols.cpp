/*
 * Renders SVG resources to pixmaps at physical pixel size and memoises them in QPixmapCache.
 * render is the single rendering path: tinted and image resolve a name to a symbol or image path
 * and call it, and paint takes the device pixel ratio from the painter's device. The cache key
 * joins path, logical size, ratio and tint, so each combination is rendered once until the cache
 * evicts it.
 */
#include "ui/symbols.h"

#include "vocabulary/resourcenames.h"

#include <QFileInfo>
#include <QPainter>
#include <QPaintDevice>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace Symbols {

QPixmap render(const QString &path, QSize size, qreal devicePixelRatio, const std::optional<QColor> &tint)
{
    if (size.isEmpty() || !QFileInfo::exists(path))
        return {};
    const QString key = QStringLiteral("quobble-svg:%1:%2x%3@%4:%5")
                            .arg(path)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio)
                            .arg(tint ? QString::number(tint->rgba(), 16) : QStringLiteral("untinted"));
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;

    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    // Works in physical pixels: a 26 by 26 symbol at ratio 2 gives a 52 by 52 canvas, and the
    // pixmap gets the ratio back below so it draws at 26 logical pixels.
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        // An SVG without a default size is stretched to the whole canvas; otherwise its own size
        // is scaled to fit while keeping its proportions.
        QSizeF drawn = renderer.defaultSize().isEmpty() ? QSizeF(pixels) : QSizeF(renderer.defaultSize());
        drawn.scale(QSizeF(pixels), Qt::KeepAspectRatio);
        const QRectF target(QPointF((pixels.width() - drawn.width()) / 2, (pixels.height() - drawn.height()) / 2),
                            drawn);
        renderer.render(&painter, target);
        if (tint) {
            // Keeps the drawn shape and its edges' coverage, replaces the colour.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(canvas.rect(), *tint);
        }
    }
    pixmap = QPixmap::fromImage(std::move(canvas));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap tinted(const QString &name, QSize size, qreal devicePixelRatio, const QColor &color)
{
    return render(ResourceNames::symbolPath(QLatin1StringView(name.toLatin1())), size, devicePixelRatio, color);
}

QPixmap image(const QString &name, QSize size, qreal devicePixelRatio)
{
    return render(ResourceNames::imagePath(QLatin1StringView(name.toLatin1())), size, devicePixelRatio, std::nullopt);
}

void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color)
{
    // Falls back to ratio 1 when the painter has no device.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = tinted(name, rect.size().toSize(), ratio, color);
    if (!pixmap.isNull())
        painter.drawPixmap(rect.topLeft(), pixmap);
}

} // namespace Symbols
