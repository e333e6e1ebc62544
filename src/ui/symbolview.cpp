/*
 * Paints one named symbol or image into a fixed square. It renders through Symbols on every paint,
 * so palette and screen-ratio changes are picked up. The setters repaint only when the name or the
 * kind actually changes.
 */
#include "ui/symbolview.h"

#include "ui/symbols.h"

#include <QPainter>

SymbolView::SymbolView(const QString &symbol, int size, QPalette::ColorRole colorRole, QWidget *parent)
    : QWidget(parent), m_name(symbol), m_colorRole(colorRole)
{
    setFixedSize(size, size);
}

void SymbolView::setSymbol(const QString &name)
{
    // The same name held as an image still counts as a change.
    if (m_name == name && !m_isImage)
        return;
    m_name = name;
    m_isImage = false;
    update();
}

void SymbolView::setImage(const QString &name)
{
    if (m_name == name && m_isImage)
        return;
    m_name = name;
    m_isImage = true;
    update();
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPixmap pixmap = m_isImage
        ? Symbols::image(m_name, size(), devicePixelRatioF())
        : Symbols::tinted(m_name, size(), devicePixelRatioF(), palette().color(m_colorRole));
    if (!pixmap.isNull())
        painter.drawPixmap(0, 0, pixmap);
}
