#pragma once

#include "core/settings.h"
#include "history/searchresult.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <memory>

// An entry's text on one line of a history row, the current search match in bold
// and the rest dimmed, cut to the row's width at its head, middle or tail.
//
// Everything here counts user-perceived characters (grapheme clusters), the unit
// of the search's matches. The text is plain: it is laid out as characters, never
// read as markup.
class HighlightedText
{
public:
    enum class Style { plain, secondary, bold };

    // Characters [from, from + length) in one style.
    struct Run
    {
        qsizetype from = 0;
        qsizetype length = 0;
        Style style = Style::plain;

        friend bool operator==(const Run &, const Run &) = default;
    };

    // A text ready for one line: every line break is one space, and a very long text
    // keeps this many characters at each end around an ellipsis (more never fits a row).
    static constexpr qsizetype keptAtEachEnd = 2000;
    static constexpr QChar ellipsis = QChar(0x2026);

    struct Line
    {
        QString text;
        QList<qsizetype> boundaries; // where each character of `text` starts, then text.size()
        QList<Run> runs;             // in characters of `text`, in order, covering it

        qsizetype characterCount() const { return boundaries.size() - 1; }
    };

    // The runs of a text of `characterCount` characters with the given matches: none
    // gives one plain run; otherwise matched ranges are bold and the parts between and
    // after them secondary. A range outside the text, reversed, or overlapping one
    // before it is skipped. Empty secondary runs are kept where they fall.
    static QList<Run> buildHighlightedText(qsizetype characterCount, const QList<ClosedRange> &matches);

    static Line line(const QString &text, const QList<ClosedRange> &matches);

    // The line as shown in `width` pixels: unchanged when it fits, else as many
    // characters as fit around one ellipsis, which takes the dimmed style (a match
    // under it stays hidden). Measured with the bold runs in bold.
    static Line elided(const Line &line, qreal width, const QFont &font, TruncationMode mode);

    // The natural width of a line in `font`, bold runs in bold.
    static qreal width(const Line &line, const QFont &font);

    // The line laid out for drawing: bold runs bold, secondary runs in `secondary`,
    // plain runs in the painter's pen.
    static std::unique_ptr<QTextLayout> layout(const Line &line, const QFont &font, const QColor &secondary);

private:
    static QList<QTextLayout::FormatRange> formats(const Line &line, const QColor *secondary);
};
