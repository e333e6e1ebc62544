#pragma once

#include <QAbstractButton>
#include <QString>
#include <optional>

// A plain button of a symbol and an optional caption under it, in thin type:
// the previous, continue, quit and start buttons of the Getting Started pages.
// Its action is what `clicked` is connected to.
class IconButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int symbolSize = 26;
    // Between the symbol and the caption.
    static constexpr int captionGap = 2;

    IconButton(const QString &systemImage, const std::optional<QString> &text, QWidget *parent = nullptr);

    // Toolbar buttons draw their symbol smaller.
    void setSymbolSize(int size);
    int symbolPixels() const { return m_symbolSize; }

    QString systemImage() const { return m_systemImage; }
    bool hasCaption() const { return m_caption.has_value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Where the symbol and the caption (empty without one) are drawn.
    QRect symbolRect() const;
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont captionFont() const;

    QString m_systemImage;
    std::optional<QString> m_caption;
    bool m_hovered = false;
    int m_symbolSize = symbolSize;
};
