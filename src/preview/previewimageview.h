#pragma once

#include "history/clipboarditemviewmodel.h"
#include "vocabulary/clipboarditem.h"

#include <QFutureWatcher>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QWidget>
#include <optional>

// An entry's image at the top of the preview, decoded off the main thread (a
// large screenshot takes a few hundred milliseconds), so the preview shows at
// once and the image joins it when ready. Until then, and for bytes that decode
// to nothing, it takes no room. Shown at the size the entry's preview box gives
// it, fitted to the column, never enlarged; scaled smoothly for the screen's
// pixel density once, when first painted at that density.
class PreviewImageView : public QWidget
{
    Q_OBJECT
public:
    // The column's width; padding around the image, and extra room below it.
    PreviewImageView(const ItemData &data, int width, int padding, int gapBelow, QWidget *parent = nullptr);
    ~PreviewImageView() override;

    bool isLoading() const { return m_loading; }
    bool hasImage() const { return !m_pixels.isNull(); }
    // Where the image is drawn; empty without one.
    QRect imageRect() const { return m_imageRect; }

    // `size` fitted to at most `width`, its aspect ratio kept; never enlarged.
    static QSize fittedSize(const QSizeF &size, int width);

signals:
    // The decode ended, with an image or without.
    void loaded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void takeResult();

    int m_width;
    int m_padding;
    int m_gapBelow;
    bool m_loading = true;
    QFutureWatcher<std::optional<ClipboardItemViewModel::Image>> m_watcher;
    QImage m_pixels;
    QRect m_imageRect;
    QPixmap m_scaled;
};
