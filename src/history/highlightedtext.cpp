#include "history/highlightedtext.h"

#include "vocabulary/graphemes.h"

#include <QFontMetricsF>
#include <QTextCharFormat>
#include <algorithm>
#include <cmath>

namespace {

using Run = HighlightedText::Run;
using Style = HighlightedText::Style;
using Line = HighlightedText::Line;

// Line terminators: each is a character of its own (CR LF together).
bool isLineBreak(QStringView character)
{
    // CR LF is one grapheme but two code units, so it is tested before the single-unit check below
    // would reject it.
    if (character == u"\r\n")
        return true;
    if (character.size() != 1)
        return false;
    switch (character.front().unicode()) {
    case u'\n':
    case u'\r':
    case 0x0B: // vertical tab
    case 0x0C: // form feed
    case 0x85: // next line
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Builds a line from pieces: character ranges of a source line, and ellipses.
class LineBuilder
{
public:
    // The leading 0 lets boundaries[c] and boundaries[c + 1] bracket every character c, including
    // the first.
    LineBuilder() { m_line.boundaries.append(0); }

    void appendCharacter(QStringView character, Style style)
    {
        // A break becomes one space, so the text stays on one line and the character count is
        // unchanged.
        m_line.text += isLineBreak(character) ? QStringView(u" ") : character;
        m_line.boundaries.append(m_line.text.size());
        // This is the index of the character just added, since boundaries holds one entry more
        // than there are characters.
        const qsizetype index = m_line.boundaries.size() - 2;
        // The last run grows when it has the same style and ends right here. With {0, 3, bold}, a
        // bold character 3 gives {0, 4, bold}.
        if (!m_line.runs.isEmpty() && m_line.runs.constLast().style == style
            && m_line.runs.constLast().from + m_line.runs.constLast().length == index)
            ++m_line.runs.last().length;
        else
            m_line.runs.append({index, 1, style});
    }

    // Characters [from, to) of `source`, in their styles.
    void appendRange(const Line &source, qsizetype from, qsizetype to)
    {
        for (const Run &run : source.runs) {
            // Each run is clipped to [from, to); a run outside the range gives start >= end and
            // adds nothing.
            const qsizetype start = std::max(from, run.from);
            const qsizetype end = std::min(to, run.from + run.length);
            for (qsizetype c = start; c < end; ++c)
                appendCharacter(character(source, c), run.style);
        }
    }

    void appendEllipsis(Style style)
    {
        const QChar mark = HighlightedText::ellipsis;
        appendCharacter(QStringView(&mark, 1), style);
    }

    Line take() { return std::move(m_line); }

    static QStringView character(const Line &line, qsizetype c)
    {
        return QStringView(line.text).sliced(line.boundaries.at(c), line.boundaries.at(c + 1) - line.boundaries.at(c));
    }

private:
    Line m_line;
};

// The style an ellipsis takes: dimmed when the line shows a match, else plain.
Style ellipsisStyle(const Line &line)
{
    // Any match gives runs that are bold or secondary, so a single non-plain run means the line
    // shows a match.
    const bool highlighted = std::any_of(line.runs.cbegin(), line.runs.cend(),
                                         [](const Run &run) { return run.style != Style::plain; });
    return highlighted ? Style::secondary : Style::plain;
}

// `count` characters of `line` around one ellipsis, as the truncation mode keeps them.
Line cut(const Line &line, qsizetype count, TruncationMode mode)
{
    const qsizetype n = line.characterCount();
    LineBuilder builder;
    const Style style = ellipsisStyle(line);
    switch (mode) {
    case TruncationMode::head:
        builder.appendEllipsis(style);
        builder.appendRange(line, n - count, n);
        break;
    case TruncationMode::tail:
        builder.appendRange(line, 0, count);
        builder.appendEllipsis(style);
        break;
    case TruncationMode::middle:
        // An odd count gives the extra character to the front: a count of 5 keeps 3 before the
        // ellipsis and 2 after it.
        builder.appendRange(line, 0, (count + 1) / 2);
        builder.appendEllipsis(style);
        builder.appendRange(line, n - count / 2, n);
        break;
    }
    return builder.take();
}

QTextLayout *newLayout(const Line &line, const QFont &font, const QList<QTextLayout::FormatRange> &formats)
{
    // The caller owns the returned layout.
    auto *layout = new QTextLayout(line.text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // Placed by the caller: a right-to-left line is put against the right edge there.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(line.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout->setTextOption(option);
    layout->setFormats(formats);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine textLine = layout->createLine();
    if (textLine.isValid())
        textLine.setLineWidth(1e7);
    layout->endLayout();
    return layout;
}

} // namespace

QList<Run> HighlightedText::buildHighlightedText(qsizetype characterCount, const QList<ClosedRange> &matches)
{
    const qsizetype n = characterCount;
    // With no matches there is one plain run, of length 0 when the text is empty.
    if (matches.isEmpty())
        return {{0, n, Style::plain}};
    QList<Run> runs;
    qsizetype cursor = 0;
    for (const ClosedRange &range : matches) {
        // Bounds are clamped to the text. A range is skipped when reversed, when its upper bound
        // reaches n, or when it starts before the previous match ended. For n = 10 and
        // [2,4],[3,6], the runs are secondary {0,2}, bold {2,3} and secondary {5,5}, and [3,6] is
        // dropped.
        const qsizetype lower = std::max<qsizetype>(range.lowerBound, 0);
        const qsizetype upper = std::min(range.upperBound, n);
        if (lower > upper || upper >= n || lower < cursor)
            continue;
        // This secondary run is the gap before the match; it has length 0 when the match starts at
        // the cursor.
        runs.append({cursor, lower - cursor, Style::secondary});
        runs.append({lower, upper - lower + 1, Style::bold});
        cursor = upper + 1;
    }
    if (cursor < n)
        runs.append({cursor, n - cursor, Style::secondary});
    return runs;
}

HighlightedText::Line HighlightedText::line(const QString &text, const QList<ClosedRange> &matches)
{
    // The source as one line of characters with the runs on it, then the part kept.
    const qsizetype n = Graphemes::count(text);
    const QList<Run> runs = buildHighlightedText(n, matches);
    const auto styleAt = [&runs](qsizetype c) {
        for (const Run &run : runs) {
            if (c >= run.from && c < run.from + run.length)
                return run.style;
        }
        return Style::plain;
    };

    LineBuilder builder;
    const auto appendPiece = [&](QStringView piece, qsizetype firstCharacter) {
        // Piece boundaries are code units relative to the piece. Adding firstCharacter to the
        // cluster index i gives the character index in the whole text that the runs use.
        const QList<qsizetype> bounds = Graphemes::boundaries(piece);
        qsizetype runIndex = 0;
        for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
            const qsizetype c = firstCharacter + i;
            // Runs are ordered, so runIndex only moves forward and the piece takes one pass.
            while (runIndex < runs.size() && runs.at(runIndex).from + runs.at(runIndex).length <= c)
                ++runIndex;
            const Style style = runIndex < runs.size() ? runs.at(runIndex).style : Style::plain;
            builder.appendCharacter(piece.sliced(bounds.at(i), bounds.at(i + 1) - bounds.at(i)), style);
        }
    };
    if (n <= 2 * keptAtEachEnd) {
        appendPiece(text, 0);
    } else {
        // These are the code-unit offsets where characters keptAtEachEnd and n - keptAtEachEnd
        // start. For n = 5000 the line keeps characters 0–1999, then an ellipsis, then 3000–4999.
        const QList<qsizetype> starts = Graphemes::startsOf(text, {keptAtEachEnd, n - keptAtEachEnd});
        appendPiece(QStringView(text).first(starts.at(0)), 0);
        // This is plain only when there are no matches, since every run is bold or secondary
        // whenever a match exists.
        const Style cutStyle = styleAt(keptAtEachEnd) == Style::plain ? Style::plain : Style::secondary;
        builder.appendEllipsis(cutStyle);
        appendPiece(QStringView(text).sliced(starts.at(1)), n - keptAtEachEnd);
    }
    return builder.take();
}

qreal HighlightedText::width(const Line &line, const QFont &font)
{
    const std::unique_ptr<QTextLayout> measured(newLayout(line, font, formats(line, nullptr)));
    // A layout that made no line measures 0.
    return measured->lineCount() > 0 ? measured->lineAt(0).naturalTextWidth() : 0;
}

HighlightedText::Line HighlightedText::elided(const Line &line, qreal available, const QFont &font,
                                              TruncationMode mode)
{
    const qsizetype n = line.characterCount();
    // No character is narrower than 2 pixels here: more than that many never fit.
    const qsizetype most = std::min<qsizetype>(n, qsizetype(std::max<qreal>(available, 0) / 2) + 2);

    // One layout of the characters that could be kept (the two ends when the line is
    // longer) tells where each ends; the first guess comes from it.
    const Line sample = n <= 2 * most ? line : cut(line, 2 * most, TruncationMode::middle);
    const std::unique_ptr<QTextLayout> measured(newLayout(sample, font, formats(sample, nullptr)));
    if (measured->lineCount() == 0)
        return line;
    const QTextLine textLine = measured->lineAt(0);
    // The line is returned whole only when it is short enough and also measures within the width.
    if (n <= most && textLine.naturalTextWidth() <= available)
        return line;
    const qsizetype m = sample.characterCount();
    // This is the pixel position where sample character c starts. It decreases in right-to-left
    // text, which is why the widths below take absolute values.
    const auto x = [&](qsizetype c) { return textLine.cursorToX(int(sample.boundaries.at(c))); };
    const qreal ellipsisWidth = QFontMetricsF(font).horizontalAdvance(ellipsis);
    const auto guessFits = [&](qsizetype k) {
        qreal width = ellipsisWidth;
        switch (mode) {
        case TruncationMode::tail: width += std::abs(x(k) - x(0)); break;
        case TruncationMode::head: width += std::abs(x(m) - x(m - k)); break;
        case TruncationMode::middle:
            width += std::abs(x((k + 1) / 2) - x(0)) + std::abs(x(m) - x(m - k / 2));
            break;
        }
        return width <= available;
    };
    qsizetype guess = 0;
    // The guess is the largest count up to `most` whose estimated width fits, stopping at the
    // first count that does not fit.
    while (guess < most && guessFits(guess + 1))
        ++guess;

    // The guess measured as it will be drawn (shaping may differ a little at the cut).
    const auto fits = [&](qsizetype k) { return width(cut(line, k, mode), font) <= available; };
    // The guess is accepted when it fits and one more does not, or the count below is taken when
    // only that fits. Anything else falls through to the search.
    if (fits(guess)) {
        if (guess >= most || !fits(guess + 1))
            return cut(line, guess, mode);
    } else if (guess > 0 && fits(guess - 1)) {
        return cut(line, guess - 1, mode);
    }
    // Right-to-left text and other surprises: search by measuring.
    qsizetype low = 0; // fits (or nothing fits, and the ellipsis alone is shown)
    qsizetype high = most;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return cut(line, low, mode);
}

QList<QTextLayout::FormatRange> HighlightedText::formats(const Line &line, const QColor *secondary)
{
    QList<QTextLayout::FormatRange> result;
    for (const Run &run : line.runs) {
        // Plain runs, empty runs and secondary runs without a colour make no format. width() and
        // elided() therefore measure with only the bold runs applied.
        if (run.length == 0 || run.style == Style::plain || (run.style == Style::secondary && !secondary))
            continue;
        QTextLayout::FormatRange range;
        // Character indices become code units here. In "aéb" with é as two units, run {1, 2}
        // starts at unit 1 and is 3 units long.
        range.start = int(line.boundaries.at(run.from));
        range.length = int(line.boundaries.at(run.from + run.length) - range.start);
        if (run.style == Style::bold)
            range.format.setFontWeight(QFont::Bold);
        else
            range.format.setForeground(*secondary);
        result.append(range);
    }
    return result;
}

std::unique_ptr<QTextLayout> HighlightedText::layout(const Line &line, const QFont &font, const QColor &secondary)
{
    // Passing the colour's address is what turns secondary runs into coloured ranges.
    return std::unique_ptr<QTextLayout>(newLayout(line, font, formats(line, &secondary)));
}
