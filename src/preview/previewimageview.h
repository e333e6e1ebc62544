#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QWidget>

// An entry's image at a fixed size (aspect ratio kept), scaled smoothly for the
// screen's pixel density once, when first painted at that density.
class PreviewImageView : public QWidget
{
    Q_OBJECT
public:
    PreviewImageView(const QImage &pixels, const QSize &shownSize, QWidget *parent = nullptr);

    // `size` fitted to at most `width`, its aspect ratio kept; never enlarged.
    static QSize fittedSize(const QSizeF &size, int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_pixels;
    QPixmap m_scaled;
};
