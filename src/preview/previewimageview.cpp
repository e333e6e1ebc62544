#include "preview/previewimageview.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

PreviewImageView::PreviewImageView(const QImage &pixels, const QSize &shownSize, QWidget *parent)
    : QWidget(parent), m_pixels(pixels)
{
    setObjectName(QStringLiteral("PreviewImageView"));
    setFixedSize(shownSize);
}

QSize PreviewImageView::fittedSize(const QSizeF &size, int width)
{
    if (!(size.width() > 0) || !(size.height() > 0) || width <= 0)
        return {};
    const qreal scale = std::min<qreal>(1, width / size.width());
    return QSize(std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale))));
}

void PreviewImageView::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_scaled.isNull() || m_scaled.size() != pixels) {
        m_scaled = QPixmap::fromImage(m_pixels.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    const QSizeF shown = m_scaled.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), m_scaled);
}
