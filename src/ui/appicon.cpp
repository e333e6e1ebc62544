/*
 * A fixed-height widget that takes its icon from the image cache once, at construction, and paints
 * it with the static paint, which other painters can call directly. sizeHint takes the icon's
 * width from its own proportions within a box at most four times as wide as it is tall.
 */
#include "ui/appicon.h"

#include "ui/imagecache.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>

AppIcon::AppIcon(const QString &path, const std::optional<QString> &toolTip, ImageCache &imageCache,
                 QWidget *parent)
    : QWidget(parent), m_path(path), m_icon(imageCache.icon(path))
{
    setFixedHeight(frameHeight);
    setToolTip(plainToolTip(toolTip));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AppIcon::sizeHint() const
{
    // Width from the icon's own proportions at the fixed height.
    QSize natural = m_icon.actualSize(QSize(4 * frameHeight, frameHeight));
    if (natural.isEmpty())
        return {frameHeight, frameHeight};
    natural.scale(4 * frameHeight, frameHeight, Qt::KeepAspectRatio);
    return {natural.width(), frameHeight};
}

void AppIcon::paint(QPainter &painter, const QRect &rect, const QIcon &icon)
{
    if (rect.isEmpty() || icon.isNull())
        return;
    // Without a paint device the pixmap is requested at a ratio of 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = icon.pixmap(rect.size(), ratio);
    if (pixmap.isNull())
        return;
    QSizeF shown = pixmap.deviceIndependentSize();
    // Fitted and centred; e.g. a 32 by 32 rect and a pixmap 64 by 32 in logical size show it at 32
    // by 16, 8 pixels down.
    shown.scale(QSizeF(rect.size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF(rect.x() + (rect.width() - shown.width()) / 2,
                                rect.y() + (rect.height() - shown.height()) / 2),
                        shown);
    // Save and restore keep the smoothing hint from outliving this call on a shared painter.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    painter.restore();
}

QString AppIcon::plainToolTip(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    // Escapes markup and keeps the whitespace rules of normal text.
    return Qt::convertFromPlainText(*text, Qt::WhiteSpaceNormal);
}

void AppIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_icon);
}
