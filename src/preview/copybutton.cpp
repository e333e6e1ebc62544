/*
 * Paints the copy button by hand. While the pointer is over it, it gets a faint rounded wash and
 * the text colour, otherwise the secondary text colour. Pressing halves the opacity, and the
 * symbol sits centred in the fixed square.
 */
#include "preview/copybutton.h"

#include "ui/palettes.h"
#include "ui/symbols.h"
#include "vocabulary/strings.h"

#include <QPainter>

CopyButton::CopyButton(QWidget *parent) : QAbstractButton(parent)
{
    setToolTip(Strings::text("preview_copy_button"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover); // repainted as the pointer comes and goes
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CopyButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = underMouse() ? palette().color(QPalette::Text) : Palettes::secondaryText(palette());
    // Halves whatever alpha the chosen colour has, so it works on top of either colour.
    if (isDown())
        color.setAlphaF(color.alphaF() * 0.5f);
    if (underMouse()) {
        QColor wash = palette().color(QPalette::Text);
        wash.setAlphaF(0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
    }
    // With buttonSize 18 and symbolSize 14 the offset is 2 on each side.
    const int offset = (buttonSize - symbolSize) / 2;
    Symbols::paint(painter, QRect(offset, offset, symbolSize, symbolSize), QStringLiteral("doc.on.doc"), color);
}
