#pragma once

#include "history/clipboarditemlayout.h"
#include "history/highlightedtext.h"

#include <QCache>
#include <QStyledItemDelegate>
#include <QUuid>

class ClipboardListModel;
class ImageCache;

// Paints the rows of the history list, each from its ClipboardItemLayout: the
// source icon, the entry's text with its match (or the image's colour), the
// badges and the key hint, on the highlight colour when selected. Nothing of the
// style's own item drawing (selection, hover, focus) is used.
//
// Texts cut to the row's width are kept, by entry, width, match, truncation mode,
// selection and palette, for the rows most recently drawn.
class ClipboardItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int textPixelSize = 16;
    static constexpr int captionPixelSize = 11;
    static constexpr int hintPixelSize = 14;
    static constexpr int returnSymbolSize = 16;
    static constexpr int cachedLines = 512;
    // The inset of a row's content from its highlight, on each side.
    static constexpr int contentInset = 6;
    static constexpr qreal highlightRadius = 8;

    ClipboardItemDelegate(ClipboardListModel &model, ImageCache &imageCache, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The layout of a row as painted in `rowRect`.
    ClipboardItemLayout layoutFor(int row, const QRect &rowRect, const QFont &font) const;
    // The line of text a row shows in `width` pixels (cut as the truncation mode says).
    HighlightedText::Line lineFor(int row, int width, const QFont &font) const;

    // Drops the kept texts (fonts or settings changed).
    void clearCache();

    static QFont textFont(const QFont &base);
    static QFont captionFont(const QFont &base);
    static QFont hintFont(const QFont &base);

private:
    struct CachedLine
    {
        HighlightedText::Line line;
        std::unique_ptr<QTextLayout> layout;
        qreal width = 0;
    };
    const CachedLine &cachedLine(int row, int width, bool selected, const QPalette &palette,
                                 const QFont &font) const;
    ClipboardItemLayout::Metrics metricsFor(const QFont &font) const;

    ClipboardListModel &m_model;
    ImageCache &m_imageCache;
    mutable QCache<QString, CachedLine> m_lines{cachedLines};
    mutable QString m_metricsFontKey;
    mutable ClipboardItemLayout::Metrics m_metrics;
};
