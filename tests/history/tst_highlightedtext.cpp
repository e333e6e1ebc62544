/*
 * Tests how search matches are highlighted in a history row. buildHighlightedText turns closed
 * character ranges into styled runs. line flattens a text onto one line and moves the match ranges
 * with it. elided cuts a line to a pixel width and inserts one ellipsis. Run positions and lengths
 * count graphemes, not UTF-16 units, so the describe helpers convert them through grapheme
 * boundaries before slicing the QString. Each expectation then reads the way the row would look.
 */
#include "history/highlightedtext.h"
#include "vocabulary/graphemes.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QtTest>

using Run = HighlightedText::Run;
using Style = HighlightedText::Style;
using Ranges = QList<ClosedRange>;

namespace {

// Runs written as text: "sec ab|bold cde|sec fg", each run's characters of `text`.
QString describe(const QString &text, const QList<Run> &runs)
{
    // bounds maps a grapheme index to its UTF-16 offset. It is read up to run.from + run.length,
    // so for the last run it supplies the offset of the text's end.
    const QList<qsizetype> bounds = Graphemes::boundaries(text);
    QStringList parts;
    for (const Run &run : runs) {
        const QString name = run.style == Style::bold ? QStringLiteral("bold")
            : run.style == Style::secondary           ? QStringLiteral("sec")
                                                      : QStringLiteral("plain");
        // Example for "👍🏽ab" with run {1, 2}: the emoji and its skin tone take two UTF-16 units
        // each, so bounds.at(1) is 4 and bounds.at(3) is 6, and the slice is "ab".
        const qsizetype from = bounds.at(run.from);
        const qsizetype to = bounds.at(run.from + run.length);
        const QString part = text.mid(from, to - from);
        // A zero-length run prints only its style name, as the leading "sec" in the "below zero"
        // row shows.
        parts << (part.isEmpty() ? name : name + u' ' + part);
    }
    return parts.join(u'|');
}

QString describe(const HighlightedText::Line &line)
{
    return describe(line.text, line.runs);
}

// A fixed pixel size keeps the widths that the truncation tests compare from depending on the
// platform's point-to-pixel scaling.
QFont rowFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(16);
    return font;
}

} // namespace

class tst_HighlightedText : public QObject
{
    Q_OBJECT

private slots:
    void buildHighlightedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Ranges>("matches");
        QTest::addColumn<QString>("runs");

        // With no match, the whole text is one plain run. Once any match exists, the text around
        // it turns secondary.
        QTest::newRow("no match") << "abcdefg" << Ranges{} << "plain abcdefg";
        // Ranges are closed: {2, 4} covers characters 2, 3 and 4, which is "cde".
        QTest::newRow("in the middle") << "abcdefg" << Ranges{{2, 4}} << "sec ab|bold cde|sec fg";
        QTest::newRow("up to the last character") << "abcdefg" << Ranges{{4, 6}} << "sec abcd|bold efg";
        // A range reaching past the seven characters is dropped whole, not clipped, so no bold run
        // remains.
        QTest::newRow("past the end: skipped") << "abcdefg" << Ranges{{5, 9}} << "sec abcdefg";
        QTest::newRow("reversed: skipped") << "abcdefg" << Ranges{{3, 1}} << "sec abcdefg";
        // The second range starts inside the first, {1, 3}, so only the first is kept.
        QTest::newRow("overlapping the one before: skipped") << "abcdefg" << Ranges{{1, 3}, {2, 4}}
                                                             << "sec a|bold bcd|sec efg";
        // The start of {-2, 1} is clamped to 0, so the bold run covers "ab" and an empty secondary
        // run comes before it.
        QTest::newRow("below zero: from the start") << "abcdefg" << Ranges{{-2, 1}} << "sec|bold ab|sec cdefg";
        QTest::newRow("emoji with skin tone is one character") << QStringLiteral("👍🏽ab") << Ranges{{1, 2}}
                                                               << QStringLiteral("sec 👍🏽|bold ab");
        QTest::newRow("empty text") << "" << Ranges{{0, 0}} << "";
    }
    void buildHighlightedText()
    {
        QFETCH(QString, text);
        QFETCH(Ranges, matches);
        QFETCH(QString, runs);
        // buildHighlightedText receives only the grapheme count, not the string. describe then
        // needs the text to show which characters each run covers.
        QCOMPARE(describe(text, HighlightedText::buildHighlightedText(Graphemes::count(text), matches)), runs);
    }

    // One line: every line break a single space, a character per character.
    void lineBreaksBecomeSpaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("LF") << "a\nb" << "a b";
        // CR LF collapses to one space, while the two LFs in the next row give two spaces.
        QTest::newRow("CR LF is one break") << "a\r\nb" << "a b";
        QTest::newRow("two breaks") << "a\n\nb" << "a  b";
        QTest::newRow("CR, line and paragraph separators, VT, FF, NEL")
            << QStringLiteral("1\r2\u20283\u20294\v5\f6\u00857") << "1 2 3 4 5 6 7";
        // The line is plain text, so markup-like input passes through unchanged.
        QTest::newRow("markup stays characters") << "<img src=x> **bold**" << "<img src=x> **bold**";
    }
    void lineBreaksBecomeSpaces()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(HighlightedText::line(text, {}).text, line);
    }

    void matchesStayOnTheirCharactersAcrossBreaks()
    {
        // "x\r\nyz": y is character 2 (CR LF is one).
        const HighlightedText::Line line = HighlightedText::line(QStringLiteral("x\r\nyz"), {{2, 2}});
        // Because CR LF counts as one character and becomes one space, the match {2, 2} still
        // lands on y and not on the space.
        QCOMPARE(describe(line), QStringLiteral("sec x |bold y|sec z"));
    }

    // A megabyte on one line keeps its two ends; a match near the middle is under the cut.
    void longTextsKeepTheirEnds()
    {
        // The text is 1 << 20 = 1048576 characters, marked at both ends so the kept parts can be
        // recognised.
        QString text(1 << 20, u'a');
        text.replace(0, 5, QStringLiteral("START"));
        text.replace(text.size() - 3, 3, QStringLiteral("END"));
        const qsizetype n = text.size();
        // The match {n - 3, n - 1} covers the three characters of "END".
        const HighlightedText::Line line = HighlightedText::line(text, {{n - 3, n - 1}});
        // keptAtEachEnd characters from each end, plus the single ellipsis between them.
        QCOMPARE(line.characterCount(), 2 * HighlightedText::keptAtEachEnd + 1);
        QVERIFY(line.text.startsWith(QStringLiteral("STARTaaa")));
        QVERIFY(line.text.endsWith(QStringLiteral("aaEND")));
        QCOMPARE(line.text.at(HighlightedText::keptAtEachEnd), HighlightedText::ellipsis);
        // The match on "END" survives the cut and stays bold as the line's last three characters.
        QCOMPARE(line.runs.constLast(), (Run{line.characterCount() - 3, 3, Style::bold}));

        // A match near the middle falls inside the removed part, so no bold run is left.
        const HighlightedText::Line middle = HighlightedText::line(text, {{n / 2, n / 2 + 2}});
        QVERIFY(std::none_of(middle.runs.cbegin(), middle.runs.cend(),
                             [](const Run &run) { return run.style == Style::bold; }));
    }

    void truncation_data()
    {
        QTest::addColumn<TruncationMode>("mode");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("head") << TruncationMode::head << QStringLiteral("…") << QStringLiteral("xyz");
        QTest::newRow("middle") << TruncationMode::middle << QStringLiteral("abc") << QStringLiteral("xyz");
        QTest::newRow("tail") << TruncationMode::tail << QStringLiteral("abc") << QStringLiteral("…");
    }
    void truncation()
    {
        QFETCH(TruncationMode, mode);
        QFETCH(QString, start);
        QFETCH(QString, end);
        // Two hundred 'm' characters sit between recognisable ends, so every mode must cut this
        // text.
        const QString text = QStringLiteral("abc") + QString(200, u'm') + QStringLiteral("xyz");
        const QFont font = rowFont();
        const qreal width = 150;
        const HighlightedText::Line full = HighlightedText::line(text, {});
        const HighlightedText::Line cut = HighlightedText::elided(full, width, font, mode);
        QVERIFY(cut.text.startsWith(start));
        QVERIFY(cut.text.endsWith(end));
        QCOMPARE(cut.text.count(HighlightedText::ellipsis), 1);
        QVERIFY(HighlightedText::width(cut, font) <= width);
        // As many characters as fit: one more would not.
        QVERIFY(HighlightedText::width(cut, font) > width - 2 * QFontMetricsF(font).horizontalAdvance(u'm'));
        // A text that fits is left as it is.
        QCOMPARE(HighlightedText::elided(HighlightedText::line(QStringLiteral("short"), {}), width, font, mode).text,
                 QStringLiteral("short"));
    }

    // The bold match is measured bold; a match cut away leaves no bold ellipsis behind.
    void matchesAndTheCut()
    {
        const QFont font = rowFont();
        const QString text = QStringLiteral("find the needle here ") + QString(300, u'w') + QStringLiteral(" tail");
        // In "find the needle here", characters 9 to 14 are "needle".
        const HighlightedText::Line line = HighlightedText::line(text, {{9, 14}});
        // The tail mode keeps the start of the line, so the match stays visible and bold.
        const HighlightedText::Line kept = HighlightedText::elided(line, 300, font, TruncationMode::tail);
        QVERIFY(describe(kept).startsWith(QStringLiteral("sec find the |bold needle|sec  here")));
        QVERIFY(HighlightedText::width(kept, font) <= 300);

        // The head mode keeps the end of the line, so the early match is cut away.
        const HighlightedText::Line hidden = HighlightedText::elided(line, 300, font, TruncationMode::head);
        QVERIFY(!hidden.text.contains(QStringLiteral("needle")));
        QVERIFY(std::none_of(hidden.runs.cbegin(), hidden.runs.cend(),
                             [](const Run &run) { return run.style == Style::bold; }));
        QCOMPARE(hidden.runs.constFirst().style, Style::secondary); // the ellipsis is dimmed like its neighbours

        // Bold is wider: the same characters measured with the match in bold take more room.
        const HighlightedText::Line plain = HighlightedText::line(QStringLiteral("needle needle"), {});
        // {0, 12} covers all 13 characters of "needle needle", so the same text is measured once
        // plain and once bold.
        const HighlightedText::Line bold = HighlightedText::line(QStringLiteral("needle needle"), {{0, 12}});
        QVERIFY(HighlightedText::width(bold, font) > HighlightedText::width(plain, font));
    }

    // Cuts fall between characters: an emoji or an accented letter is never split.
    void cutsKeepCharactersWhole()
    {
        const QFont font = rowFont();
        // unit is two graphemes: a thumbs-up with a skin-tone modifier, and an e followed by a
        // combining acute accent.
        const QString unit = QStringLiteral("👍🏽e\u0301");
        const HighlightedText::Line line = HighlightedText::line(unit.repeated(100), {});
        for (TruncationMode mode : {TruncationMode::head, TruncationMode::middle, TruncationMode::tail}) {
            const HighlightedText::Line cut = HighlightedText::elided(line, 200, font, mode);
            QString rest = cut.text;
            rest.remove(HighlightedText::ellipsis);
            // After every whole unit and the ellipsis are removed, at most one grapheme of a
            // partly kept unit may remain. That holds only if the cut fell between graphemes.
            rest.remove(unit);
            QVERIFY2(rest.isEmpty() || rest == QStringLiteral("👍🏽") || rest == QStringLiteral("e\u0301"),
                     qPrintable(rest));
            // characterCount must agree with a fresh grapheme count of the cut text, so the runs
            // stay indexable.
            QCOMPARE(Graphemes::count(cut.text), cut.characterCount());
        }
    }
};

QTEST_MAIN(tst_HighlightedText)
#include "tst_highlightedtext.moc"
