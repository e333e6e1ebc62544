/*
 * Paints a rounded window backdrop in one of two modes, chosen by the window's translucency
 * attribute. With it, the view clears the surface and fills an antialiased rounded shape at
 * reduced alpha; without it, it fills opaquely and masks the window to the rounded outline.
 * prepareWindow sets that attribute from the compositor probe. Resize and show events refresh the
 * mask, because its shape follows the widget's size.
 */
#include "ui/visualeffectview.h"

#include "platform/compositorprobe.h"
#include "ui/palettes.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

VisualEffectView::VisualEffectView(int material, int blendingMode, QWidget *parent)
    : QWidget(parent), m_material(material), m_blendingMode(blendingMode)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

void VisualEffectView::updateEffect(int material, int blendingMode)
{
    m_material = material;
    m_blendingMode = blendingMode;
    QWidget::update();
}

bool VisualEffectView::isTranslucent() const
{
    return window()->testAttribute(Qt::WA_TranslucentBackground);
}

void VisualEffectView::prepareWindow(QWidget *window, const CompositorProbe &probe)
{
    if (!window)
        return;
    // Turning translucency off also clears WA_NoSystemBackground, which Qt sets together with
    // WA_TranslucentBackground.
    const bool translucent = probe.isCompositing();
    window->setAttribute(Qt::WA_TranslucentBackground, translucent);
    if (!translucent)
        window->setAttribute(Qt::WA_NoSystemBackground, false);
}

QPainterPath VisualEffectView::outline(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    return path;
}

void VisualEffectView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colors = palette();
    QColor fill = colors.color(QPalette::Window);
    const bool translucent = isTranslucent();
    if (translucent) {
        fill.setAlphaF(float(translucentAlpha));
        // Source mode first clears the buffer to fully transparent, so the corners outside the
        // rounded fill stay see-through; SourceOver then blends the fill on top.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.fillPath(outline(QRectF(rect())), fill);
    } else {
        painter.fillRect(rect(), fill);
    }
    // A hairline edge gives the window its shape against a background of similar colour.
    QColor edge = Palettes::isDark(colors) ? QColor(255, 255, 255, 34) : QColor(0, 0, 0, 40);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(Qt::NoBrush);
    // Inset by half a pixel so the 1-pixel pen falls on whole pixels inside the widget instead of
    // being split across its edge.
    painter.drawPath(outline(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
}

void VisualEffectView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void VisualEffectView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateMask();
}

void VisualEffectView::updateMask()
{
    // Only a backdrop that is its window's whole area shapes the window.
    QWidget *top = window();
    const bool fillsWindow = top == this || (mapTo(top, QPoint(0, 0)) == QPoint(0, 0) && size() == top->size());
    if (!fillsWindow || isTranslucent())
        return;
    top->setMask(QRegion(outline(QRectF(rect())).toFillPolygon().toPolygon()));
}
