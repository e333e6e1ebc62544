/*
 * Draws a fixed-size button made of a symbol with an optional caption under it. sizeHint,
 * symbolRect and captionRect share one geometry: a 4-pixel margin, the symbol centred at the top,
 * and the caption's line below it after captionGap. paintEvent draws into those rects in the
 * window-text colour, faded according to the press state and to the hover state tracked by the
 * enter and leave events. setSymbolSize has to redo layout and painting, because both depend on
 * it.
 */
#include "ui/iconbutton.h"

#include "ui/symbols.h"

#include <QFontMetrics>
#include <QPainter>

IconButton::IconButton(const QString &systemImage, const std::optional<QString> &text, QWidget *parent)
    : QAbstractButton(parent), m_systemImage(systemImage), m_caption(text)
{
    if (m_caption)
        setText(*m_caption);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconButton::setSymbolSize(int size)
{
    m_symbolSize = size;
    // The size hint depends on the symbol size, so the layout must ask for it again.
    updateGeometry();
    update();
}

QFont IconButton::captionFont() const
{
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::Light);
    return f;
}

QSize IconButton::sizeHint() const
{
    int width = m_symbolSize;
    int height = m_symbolSize;
    if (m_caption) {
        const QFontMetrics metrics(captionFont());
        width = std::max(width, metrics.horizontalAdvance(*m_caption));
        height += captionGap + metrics.height();
    }
    // Adds 4 pixels on every side: with the default 26-pixel symbol and no caption the hint is 34
    // by 34; with a caption, the width is the larger of 26 and the caption's advance.
    return {width + 8, height + 8};
}

QRect IconButton::symbolRect() const
{
    return {(width() - m_symbolSize) / 2, 4, m_symbolSize, m_symbolSize};
}

QRect IconButton::captionRect() const
{
    if (!m_caption)
        return {};
    const int top = symbolRect().bottom() + 1 + captionGap;
    return {0, top, width(), QFontMetrics(captionFont()).height()};
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    // A pressed button is drawn at half opacity, a hovered one at full opacity, and any other at
    // 0.85, so hover brightens the button and a press dims it.
    if (isDown())
        color.setAlphaF(0.5f);
    else if (!m_hovered)
        color.setAlphaF(0.85f);
    Symbols::paint(painter, symbolRect(), m_systemImage, color);
    if (m_caption) {
        painter.setFont(captionFont());
        painter.setPen(color);
        // The caption is elided on the right to the widget's current width, so a long caption
        // stops at the button's edges.
        painter.drawText(captionRect(), Qt::AlignHCenter | Qt::AlignTop,
                         QFontMetrics(captionFont()).elidedText(*m_caption, Qt::ElideRight, width()));
    }
    if (hasFocus()) {
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.6f);
        painter.setPen(QPen(ring, 1.5));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

void IconButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
