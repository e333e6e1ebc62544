/*
 * Paints history rows from a ClipboardItemLayout computed for each row from the model, and answers
 * tool tips by hit-testing the same layout. Elided, laid-out text lines are kept in a QCache keyed
 * by everything that changes how they look. Font-derived metrics are kept for the last font key.
 * The model's appearanceChanged signal drops both, so later paints rebuild them from the current
 * settings.
 */
#include "history/clipboarditemdelegate.h"

#include "history/clipboardlistmodel.h"
#include "history/colorbar.h"
#include "ui/appicon.h"
#include "ui/imagecache.h"
#include "ui/palettes.h"
#include "ui/symbols.h"
#include "vocabulary/resourcenames.h"
#include "vocabulary/strings.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

// The weight is always set, to Normal by default, so a bold base font comes back at normal weight.
QFont withPixelSize(const QFont &base, int size, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

// Only the left and right edges move, by contentInset each; a row 600 wide at x 0 gives content
// from x 6, 588 wide, at the same height.
QRect contentRect(const QRect &rowRect)
{
    return rowRect.adjusted(ClipboardItemDelegate::contentInset, 0, -ClipboardItemDelegate::contentInset, 0);
}

// Appends "lower.upper;" for each match, so ranges 2–5 and 9–9 give "2.5;9.9;"; no matches give an
// empty string.
QString rangesKey(const QList<ClosedRange> &matches)
{
    QString key;
    for (const ClosedRange &range : matches)
        key += QString::number(range.lowerBound) + u'.' + QString::number(range.upperBound) + u';';
    return key;
}

} // namespace

ClipboardItemDelegate::ClipboardItemDelegate(ClipboardListModel &model, ImageCache &imageCache, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_imageCache(imageCache)
{
    connect(&m_model, &ClipboardListModel::appearanceChanged, this, &ClipboardItemDelegate::clearCache);
}

QFont ClipboardItemDelegate::textFont(const QFont &base)
{
    return withPixelSize(base, textPixelSize);
}

QFont ClipboardItemDelegate::captionFont(const QFont &base)
{
    return withPixelSize(base, captionPixelSize);
}

QFont ClipboardItemDelegate::hintFont(const QFont &base)
{
    return withPixelSize(base, hintPixelSize);
}

void ClipboardItemDelegate::clearCache()
{
    m_lines.clear();
    // Clearing the font key as well forces metricsFor to rebuild the metrics on the next layout.
    m_metricsFontKey.clear();
}

QSize ClipboardItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // No wider than the viewport, so a row spans it and no horizontal bar appears.
    return {0, ClipboardItemLayout::rowHeight};
}

ClipboardItemLayout::Metrics ClipboardItemDelegate::metricsFor(const QFont &font) const
{
    const QString key = font.key();
    // Metrics are recomputed only when the font key differs from the last one seen, so alternating
    // between two fonts recomputes them every time.
    if (key != m_metricsFontKey) {
        m_metrics = ClipboardItemLayout::Metrics::forFonts(textFont(font), captionFont(font), hintFont(font));
        m_metricsFontKey = key;
    }
    return m_metrics;
}

ClipboardItemLayout ClipboardItemDelegate::layoutFor(int row, const QRect &rowRect, const QFont &font) const
{
    return ClipboardItemLayout::compute(m_model.rowInput(row), contentRect(rowRect), metricsFor(font));
}

HighlightedText::Line ClipboardItemDelegate::lineFor(int row, int width, const QFont &font) const
{
    const ClipboardSearchResult &result = m_model.resultAt(row);
    return HighlightedText::elided(HighlightedText::line(result.item->text(), result.matches), width, textFont(font),
                                   m_model.truncationMode());
}

const ClipboardItemDelegate::CachedLine &ClipboardItemDelegate::cachedLine(int row, int width, bool selected,
                                                                           const QPalette &palette,
                                                                           const QFont &font) const
{
    const ClipboardSearchResult &result = m_model.resultAt(row);
    // The key holds every input that changes the elided text or its colours: entry id, width,
    // truncation mode, match ranges, selection, palette and font.
    const QString key = result.item->id().toString() + u'|' + QString::number(width) + u'|'
        + QString::number(int(m_model.truncationMode())) + u'|' + rangesKey(result.matches) + u'|'
        + (selected ? u'S' : u'-') + u'|' + QString::number(palette.cacheKey()) + u'|' + font.key();
    if (CachedLine *found = m_lines.object(key))
        return *found;
    // The cache takes ownership of the new entry at a cost of 1 and holds up to cachedLines
    // entries; the returned reference must be used before any further insert, which could evict
    // it.
    auto *entry = new CachedLine;
    entry->line = lineFor(row, width, font);
    // On a selected row, the text outside the matches is white at 72% opacity over the highlight;
    // otherwise it uses the palette's secondary text colour.
    QColor secondary = selected ? QColor(255, 255, 255) : Palettes::secondaryText(palette);
    if (selected)
        secondary.setAlphaF(0.72f);
    entry->layout = HighlightedText::layout(entry->line, textFont(font), secondary);
    // The cached width is that of the first laid-out line, or 0 when there is none; paint uses it
    // to right-align right-to-left text.
    entry->width = entry->layout->lineCount() > 0 ? entry->layout->lineAt(0).naturalTextWidth() : 0;
    m_lines.insert(key, entry);
    return *entry;
}

void ClipboardItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const int row = index.row();
    // An index past the model's rows paints nothing.
    if (row < 0 || row >= m_model.rowCount())
        return;
    const QPalette &palette = option.palette;
    const ClipboardItemLayout layout = layoutFor(row, option.rect, option.font);
    const bool selected = m_model.isSelected(row);
    const ClipboardSearchResult &result = m_model.resultAt(row);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        QPainterPath highlight;
        // The highlight stops one pixel short of the row's top and bottom edges and has rounded
        // corners of highlightRadius.
        highlight.addRoundedRect(QRectF(option.rect).adjusted(0, 1, 0, -1), highlightRadius, highlightRadius);
        painter->fillPath(highlight, Palettes::highlightColor(palette));
    }
    const QColor primary = selected ? QColor(Qt::white) : palette.color(QPalette::Text);

    if (!layout.icon.isEmpty()) {
        // The icon is drawn only when the layout placed one and the entry has a source bundle URL.
        if (const std::optional<QUrl> &url = result.item->item()->sourceAppBundleURL())
            AppIcon::paint(*painter, layout.icon, m_imageCache.icon(url->toLocalFile()));
    }

    if (!layout.swatch.isEmpty()) {
        QColor outline = selected ? QColor(Qt::white) : palette.color(QPalette::Text);
        outline.setAlphaF(selected ? 0.55f : 0.25f);
        ColorBar::paint(*painter, layout.swatch, layout.swatchColor, layout.swatchGradient, outline);
    }

    if (!layout.text.isEmpty()) {
        const CachedLine &line = cachedLine(row, layout.text.width(), selected, palette, option.font);
        if (line.layout->lineCount() > 0) {
            const QTextLine textLine = line.layout->lineAt(0);
            qreal x = layout.text.left();
            // Right-to-left lines end at the text rect's right edge; with left 46, width 400 and a
            // line width of 120, x is 326.
            if (line.line.text.isRightToLeft())
                x = layout.text.left() + layout.text.width() - line.width;
            // Centres the single laid-out line vertically within the text rect.
            const qreal y = layout.text.top() + (layout.text.height() - textLine.height()) / 2;
            painter->setPen(primary);
            line.layout->draw(painter, QPointF(x, y));
        }
    }

    if (layout.captionKind != ClipboardItemLayout::Caption::none) {
        const char *key = layout.captionKind == ClipboardItemLayout::Caption::pasteWithFormatting
            ? "paste_with_formatting_text"
            : "paste_without_formatting_text";
        QColor color = selected ? QColor(255, 255, 255, 190) : Palettes::secondaryText(palette);
        painter->setPen(color);
        const QFont font = captionFont(option.font);
        painter->setFont(font);
        painter->drawText(layout.caption, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(font).elidedText(Strings::text(key), Qt::ElideRight, layout.caption.width()));
    }

    const QColor badgeColor = selected ? QColor(Qt::white) : Palettes::accentColor(palette);
    for (const ClipboardItemLayout::Badge &badge : layout.badges)
        Symbols::paint(*painter, badge.rect, badge.symbol, badgeColor);

    if (layout.hintKind == ClipboardItemLayout::Hint::digit) {
        painter->setPen(Palettes::tertiaryText(palette));
        painter->setFont(hintFont(option.font));
        painter->drawText(layout.hint, Qt::AlignRight | Qt::AlignVCenter, layout.hintText);
    } else if (layout.hintKind == ClipboardItemLayout::Hint::returnKey) {
        // The "uturn right" arrow turned half a turn about its centre points back and down: Return.
        const int size = returnSymbolSize;
        // right() + 1 is the rect's exclusive right edge, so the symbol ends flush with the hint
        // area.
        const QRectF symbol(layout.hint.right() + 1 - size, layout.hint.center().y() - size / 2.0 + 0.5, size, size);
        // Translating to the centre, rotating and translating back turns the symbol about its own
        // centre; the restore at the end undoes this transform.
        painter->translate(symbol.center());
        painter->rotate(180);
        painter->translate(-symbol.center());
        Symbols::paint(*painter, symbol, QString(ResourceNames::Symbol::arrowUturnRight), Qt::white);
    }
    painter->restore();
}

bool ClipboardItemDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    // Only tool-tip events with a view and a valid index are handled here; everything else goes to
    // the base class.
    if (!event || !view || !index.isValid() || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const ClipboardItemLayout layout = layoutFor(index.row(), option.rect, option.font);
    QString tip;
    // The icon is tested before the badges; among the badges, the last one containing the point
    // supplies the tip.
    if (layout.icon.contains(event->pos())) {
        tip = AppIcon::plainToolTip(m_model.resultAt(index.row()).item->sourceAppName());
    } else {
        for (const ClipboardItemLayout::Badge &badge : layout.badges) {
            if (badge.rect.contains(event->pos()))
                tip = AppIcon::plainToolTip(Strings::text(badge.helpKey));
        }
    }
    // With nothing under the pointer, any shown tip is hidden and the event ignored, yet true is
    // returned and the base class is not consulted.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view->viewport());
    return true;
}
