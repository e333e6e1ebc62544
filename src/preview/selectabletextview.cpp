/*
 * Shows plain text read-only at a fixed width and exactly its own height, optionally fading out
 * its last lines. The constructor fixes the wrap width before it sets the text, so the document's
 * height is final and becomes the widget's height. paintEvent either defers to QTextEdit or splits
 * the damaged area: rows above the band go to drawText directly, the band to paintFadingBand,
 * which draws it through a gradient mask. Copying goes through createMimeDataFromSelection, which
 * offers only plain text.
 */
#include "preview/selectabletextview.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QTextDocumentFragment>

#include <cmath>

SelectableTextView::SelectableTextView(const QString &text, int width, bool faded, QWidget *parent)
    : QTextEdit(parent), m_faded(faded)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The size comes from the fixed width and height, not from the scroll area's content hint.
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    // Without a filled background the panel behind the view shows through.
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::ClickFocus);
    QFont shown = font();
    shown.setPixelSize(textPixelSize);
    setFont(shown);
    // With no margin the document's size is the text's size, which the height below and the fade
    // fractions rely on.
    document()->setDocumentMargin(0);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // FixedPixelWidth wraps at the given width whatever the viewport's width.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setLineWrapColumnOrWidth(width);
    setFixedWidth(width);
    setPlainText(text);
    // Rounding up keeps a fractional height such as 33.6 from cutting off the last line's bottom
    // pixel.
    setFixedHeight(int(std::ceil(document()->size().height())));
}

QMimeData *SelectableTextView::createMimeDataFromSelection() const
{
    // The document's own export adds HTML, Markdown and ODF the entry never had,
    // and its plain text turns no-break spaces into spaces.
    QString text = textCursor().selection().toRawText();
    // Blocks in the raw text are separated by U+2029; the clipboard gets ordinary newlines
    // instead.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // The new object is handed to QTextEdit's caller, which takes ownership of it.
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

void SelectableTextView::paintEvent(QPaintEvent *event)
{
    if (!m_faded) {
        QTextEdit::paintEvent(event);
        return;
    }
    // The whole text fits the view (no scrolling inside), so document and view
    // coordinates agree. Above the band the text is drawn as it is; the band
    // through a mask of its own; below it nothing.
    const qreal height = document()->size().height();
    // For a height of 1000 the opaque rows end at 990 and the band at 995; floor and ceil widen
    // the band to whole pixels.
    const int opaqueEnd = int(std::floor(height * fadeStart));
    const int bandEnd = int(std::ceil(height * fadeEnd));
    const QRect area = event->rect();
    const QRect opaque = area.intersected(QRect(0, 0, viewport()->width(), opaqueEnd));
    if (!opaque.isEmpty()) {
        QPainter painter(viewport());
        drawText(painter, opaque);
    }
    // Rows at or below bandEnd are never painted, which makes the text invisible there.
    const QRect band = area.intersected(QRect(0, opaqueEnd, viewport()->width(), bandEnd - opaqueEnd));
    if (!band.isEmpty())
        paintFadingBand(band);
}

void SelectableTextView::drawText(QPainter &painter, const QRect &clip) const
{
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = QRectF(clip);
    // -1 draws no text cursor.
    context.cursorPosition = -1;
    const QTextCursor cursor = textCursor();
    // The layout draws only the selections it is given, so the view's selection has to be passed
    // in to stay visible in the faded view.
    if (cursor.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = cursor;
        selection.format.setBackground(palette().brush(QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    document()->documentLayout()->draw(&painter, context);
    painter.restore();
}

void SelectableTextView::paintFadingBand(const QRect &band)
{
    const qreal ratio = viewport()->devicePixelRatioF();
    // The layer is sized in device pixels, so the text stays sharp on high-density screens.
    QImage layer((QSizeF(band.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        // Shifts the band's view coordinates onto the layer's origin, so drawText and the gradient
        // use the same coordinates as the viewport.
        painter.translate(-band.topLeft());
        drawText(painter, band);
        // Opaque at 99 % of the text's height, clear at 99.5 %.
        const qreal height = document()->size().height();
        QLinearGradient mask(0, height * fadeStart, 0, height * fadeEnd);
        mask.setColorAt(0, Qt::black);
        mask.setColorAt(1, Qt::transparent);
        // DestinationIn multiplies the drawn text's alpha by the mask's: black keeps the text,
        // transparent erases it.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(band, mask);
    }
    QPainter painter(viewport());
    painter.drawImage(band.topLeft(), layer);
}
