/*
 * Decodes an entry's image on a pool thread and shows it when that is done. The constructor starts
 * the decode with the widget hidden and zero pixels tall. takeResult runs on the watcher's
 * finished signal and sizes and shows the widget. paintEvent scales the pixels for the screen's
 * density and reuses the scaled pixmap until the target pixel size changes.
 */
#include "preview/previewimageview.h"

#include "history/clipboarditemviewmodel.h"

#include <QPainter>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

PreviewImageView::PreviewImageView(const ItemData &data, int width, int padding, int gapBelow, QWidget *parent)
    : QWidget(parent), m_width(width), m_padding(padding), m_gapBelow(gapBelow)
{
    setObjectName(QStringLiteral("PreviewImageView"));
    setFixedSize(width, 0);
    hide();
    // The connection is made before the future is set, so a decode that ends at once still
    // delivers its finished signal.
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &PreviewImageView::takeResult);
    // The bytes are shared, not copied; the pixels come back, fitted into the preview box.
    m_watcher.setFuture(QtConcurrent::run([data] { return ClipboardItemViewModel::previewImageOf(data); }));
}

PreviewImageView::~PreviewImageView()
{
    // A decode not started yet is dropped; one under way ends unseen.
    m_watcher.cancel();
}

QSize PreviewImageView::fittedSize(const QSizeF &size, int width)
{
    if (!(size.width() > 0) || !(size.height() > 0) || width <= 0)
        return {};
    // For example, a 1200×800 image in a 268-wide box (300 − 2 × 16) gets scale 268/1200 ≈ 0.223,
    // which gives 268×179. A 100×50 image keeps scale 1.
    const qreal scale = std::min<qreal>(1, width / size.width());
    return QSize(std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale))));
}

void PreviewImageView::takeResult()
{
    m_loading = false;
    // A cancelled watcher holds no result, so it is not read; loaded() is still emitted.
    const std::optional<ClipboardItemViewModel::Image> image =
        m_watcher.isCanceled() ? std::nullopt : m_watcher.result();
    if (image && !image->pixels.isNull()) {
        const QSize shown = fittedSize(image->size, m_width - 2 * m_padding);
        if (!shown.isEmpty()) {
            m_pixels = image->pixels;
            m_imageRect = QRect(QPoint((m_width - shown.width()) / 2, m_padding), shown);
            setFixedSize(m_width, m_padding + shown.height() + m_padding + m_gapBelow);
            show();
        }
    }
    emit loaded();
}

void PreviewImageView::paintEvent(QPaintEvent *)
{
    if (m_pixels.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(m_imageRect.size()) * ratio).toSize();
    if (m_scaled.isNull() || m_scaled.size() != pixels) {
        m_scaled = QPixmap::fromImage(m_pixels.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawPixmap(m_imageRect.topLeft(), m_scaled);
}
