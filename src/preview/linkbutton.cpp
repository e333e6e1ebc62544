/*
 * Draws a button as one line of text in the accent colour, underlined while the pointer is over it
 * and faded while pressed, and sizes it to that text.
 */
#include "preview/linkbutton.h"

#include "ui/palettes.h"

#include <QPainter>

LinkButton::LinkButton(const QString &text, QWidget *parent) : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover); // repainted as the pointer comes and goes
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The hint is the text's advance plus 2 pixels by one line's height; with the Fixed size
    // policy the button keeps exactly that size.
    return {metrics.horizontalAdvance(text()) + 2, metrics.height()};
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont shown = font();
    shown.setUnderline(underMouse());
    painter.setFont(shown);
    QColor color = Palettes::accentColor(palette());
    if (isDown())
        color.setAlphaF(0.6f);
    painter.setPen(color);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}
