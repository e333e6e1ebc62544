/*
 * Paints a panel frame: an accent-coloured rounded outline whose top edge opens in the middle,
 * with a named symbol centred in that opening. outlineRect places the stroke, symbolRect centres
 * the symbol on the outline's top edge, and paintEvent strokes shape()'s path through outlineRect
 * before painting the symbol over the gap.
 */
#include "preview/rectanglewithsymbol.h"

#include "ui/palettes.h"
#include "ui/symbols.h"

#include <QPainter>

RectangleWithSymbol::RectangleWithSymbol(const QString &symbolName, QWidget *parent)
    : QWidget(parent), m_symbolName(symbolName)
{
}

QRectF RectangleWithSymbol::outlineRect() const
{
    const qreal inset = lineWidth / 2;
    // The top is inset by symbolOverhang rather than by half the line, so the top edge runs
    // through the symbol's centre; a 200×100 widget gives an outline from (1, 10) to (199, 99).
    return QRectF(rect()).adjusted(inset, symbolOverhang, -inset, -inset);
}

QRectF RectangleWithSymbol::symbolRect() const
{
    const QRectF outline = outlineRect();
    // With that outline the symbol's square is x 90 to 110 and y 0 to 20, its upper half inside
    // the overhang.
    return {outline.center().x() - symbolSize / 2.0, outline.top() - symbolSize / 2.0, qreal(symbolSize),
            qreal(symbolSize)};
}

void RectangleWithSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = Palettes::accentColor(palette());
    QPen pen(accent, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The path's gap is topGapWidth (27) wide, so the 20-pixel symbol keeps 3.5 pixels of margin
    // on each side.
    painter.drawPath(shape().path(outlineRect()));
    // Whole pixels keep the symbol sharp.
    Symbols::paint(painter, symbolRect().toAlignedRect(), m_symbolName, palette().color(QPalette::WindowText));
}
