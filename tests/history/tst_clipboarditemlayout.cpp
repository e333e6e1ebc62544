/*
 * Checks how ClipboardItemLayout::compute places the parts of one history row inside a 560-pixel
 * row, and how ColorBar derives swatch colours. The row parts are the source icon, text, colour
 * swatch, type badges, shortcut hint and option caption. Each layout test builds an Input from
 * textRow, changes the flags it is about, and computes the layout against the shared row and
 * metrics. It then compares the resulting rectangles, hint kind and text, badge symbols and
 * accessibility identifiers. Data-driven tests pass whole cases through QTest columns, which is
 * why Input is registered as a metatype.
 */
#include "history/clipboarditemlayout.h"
#include "history/colorbar.h"

#include <QtTest>

using Layout = ClipboardItemLayout;
using Input = ClipboardItemLayout::Input;
// Lets content_data put whole Input values into a QTest column; without it addColumn<Input> does
// not compile.
Q_DECLARE_METATYPE(ClipboardItemLayout::Input)

namespace {

// Every expected x coordinate below is measured from this rectangle, whose left edge is 0 and
// whose right() is 559.
const QRect row(0, 0, 560, Layout::rowHeight);
const Layout::Metrics metrics{46, 19, 13};

// The base case for most tests is an unselected row at the given position that has a source app,
// so the icon shows unless a test turns it off; index 1 is the second row.
Input textRow(int index = 1)
{
    Input input;
    input.index = index;
    input.hasSourceApp = true;
    return input;
}

// Collects the symbols in layout order, so one QStringList comparison checks both which badges
// appear and their order.
QStringList badgeSymbols(const Layout &layout)
{
    QStringList symbols;
    for (const Layout::Badge &badge : layout.badges)
        symbols << badge.symbol;
    return symbols;
}

} // namespace

class tst_ClipboardItemLayout : public QObject
{
    Q_OBJECT

private slots:
    // Rows 0 to 8 get Ctrl+1 to Ctrl+9 (index plus one), and row 9 and later get nothing unless
    // selected. A selected row gets the return-key hint with empty text. Turning shortcuts off
    // removes every hint, even on the selected row.
    void hints_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("shortcuts");
        QTest::addColumn<int>("hint");
        QTest::addColumn<QString>("text");

        QTest::newRow("first row") << 0 << false << true << int(Layout::Hint::digit) << "Ctrl+1";
        QTest::newRow("ninth row") << 8 << false << true << int(Layout::Hint::digit) << "Ctrl+9";
        QTest::newRow("tenth row: none") << 9 << false << true << int(Layout::Hint::none) << "";
        QTest::newRow("selected: return") << 3 << true << true << int(Layout::Hint::returnKey) << "";
        QTest::newRow("selected beyond nine: return") << 12 << true << true << int(Layout::Hint::returnKey) << "";
        QTest::newRow("shortcuts off") << 0 << false << false << int(Layout::Hint::none) << "";
        QTest::newRow("shortcuts off, selected: no arrow") << 0 << true << false << int(Layout::Hint::none) << "";
    }
    void hints()
    {
        QFETCH(int, index);
        QFETCH(bool, selected);
        QFETCH(bool, shortcuts);
        QFETCH(int, hint);
        QFETCH(QString, text);
        Input input = textRow(index);
        input.selected = selected;
        input.settings.showKeyboardShortcuts = shortcuts;
        const Layout layout = Layout::compute(input, row, metrics);
        QCOMPARE(int(layout.hintKind), hint);
        QCOMPARE(layout.hintText, text);
        // The return-key hint is visible to tests only through the ReturnKey identifier, because
        // its hintText stays empty.
        QCOMPARE(layout.identifiers.contains(QStringLiteral("ReturnKey")), hint == int(Layout::Hint::returnKey));
        QCOMPARE(layout.hint.isEmpty(), hint == int(Layout::Hint::none));
        if (hint != int(Layout::Hint::none)) {
            // The widest hint's room on every row, right-aligned, 3 more before it.
            QCOMPARE(layout.hint.width(), metrics.hintWidth);
            // With this row, the hint ends at 559 minus horizontalPadding and is metrics.hintWidth
            // wide whatever its text, so the hints on all rows line up.
            QCOMPARE(layout.hint.right(), row.right() - Layout::horizontalPadding);
            QCOMPARE(layout.text.right() + 1, layout.hint.left() - Layout::hintLeadingPadding - Layout::spacing);
        } else {
            // With no hint, the text takes the freed room up to the same right padding.
            QCOMPARE(layout.text.right(), row.right() - Layout::horizontalPadding);
        }
    }

    // Selecting a row changes its hint, never where its text ends.
    void textDoesNotMoveWhenSelected()
    {
        // Row 4 shows Ctrl+5 before selection and the return-key hint after; both get the same
        // fixed hint width, so the text rectangle must not change.
        Input input = textRow(4);
        const Layout plain = Layout::compute(input, row, metrics);
        input.selected = true;
        QCOMPARE(Layout::compute(input, row, metrics).text, plain.text);
    }

    void sourceIcon_data()
    {
        QTest::addColumn<bool>("hasSource");
        QTest::addColumn<bool>("setting");
        QTest::newRow("icon") << true << true;
        QTest::newRow("no bundle URL") << false << true;
        QTest::newRow("setting off") << true << false;
    }
    void sourceIcon()
    {
        QFETCH(bool, hasSource);
        QFETCH(bool, setting);
        Input input = textRow();
        input.hasSourceApp = hasSource;
        input.settings.showSourceAppIcon = setting;
        const Layout layout = Layout::compute(input, row, metrics);
        if (hasSource && setting) {
            // The 32-pixel icon sits 2 pixels from the left and 5 from the top, which centres it
            // in a 42-pixel row (5 + 32 + 5); the text starts one spacing past the icon's right
            // edge.
            QCOMPARE(layout.icon, QRect(2, 5, 32, 32));
            QCOMPARE(layout.text.left(), 2 + 32 + Layout::spacing);
        } else {
            QVERIFY(layout.icon.isEmpty());
            QCOMPARE(layout.text.left(), 2);
        }
        // 42 = 4 + 34 + 4; the text line centred in the frame.
        QCOMPARE(layout.text.top(), 4 + (34 - metrics.textHeight) / 2);
    }

    // An image with its average colour shows a gradient swatch instead of text; until the colour
    // is known it shows text. Text with a snipwise colour gets a flat swatch after the text, which
    // showColorIndicator hides. showContentTypeIndicators hides all badges, and the badge order is
    // snipwise, image, file.
    void content_data()
    {
        QTest::addColumn<Input>("input");
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("gradientSwatch");
        QTest::addColumn<bool>("flatSwatch");
        QTest::addColumn<QStringList>("badges");

        Input image = textRow();
        image.isImage = true;
        image.imageColor = QColor(Qt::red);
        QTest::newRow("image with its colour") << image << false << true << false << QStringList{"photo"};
        // Clearing imageColor models the moment before the colour worker has answered.
        image.imageColor.reset();
        QTest::newRow("image before its colour") << image << true << false << false << QStringList{"photo"};

        Input colour = textRow();
        colour.hasSnipwiseResults = true;
        colour.colorIndicator = QColor(0x3D, 0x7B, 0xF4);
        QTest::newRow("text with a colour") << colour << true << false << true << QStringList{"wand.and.stars"};
        colour.settings.showColorIndicator = false;
        QTest::newRow("colour indicator off") << colour << true << false << false << QStringList{"wand.and.stars"};
        colour.settings.showContentTypeIndicators = false;
        QTest::newRow("badges off") << colour << true << false << false << QStringList{};

        Input file = textRow();
        file.isFileURL = true;
        QTest::newRow("file URL") << file << true << false << false << QStringList{"note.text"};
        QTest::newRow("plain text: no badge strip") << textRow() << true << false << false << QStringList{};

        // Copies image, which has no colour by now, and gives it blue so the gradient swatch comes
        // back alongside all three badges.
        Input all = image;
        all.imageColor = QColor(Qt::blue);
        all.hasSnipwiseResults = true;
        all.isFileURL = true;
        QTest::newRow("badges in order") << all << false << true << false
                                         << QStringList{"wand.and.stars", "photo", "note.text"};
    }
    void content()
    {
        QFETCH(Input, input);
        QFETCH(bool, text);
        QFETCH(bool, gradientSwatch);
        QFETCH(bool, flatSwatch);
        QFETCH(QStringList, badges);
        const Layout layout = Layout::compute(input, row, metrics);
        QCOMPARE(!layout.text.isEmpty(), text);
        QCOMPARE(layout.identifiers.contains(QStringLiteral("ClipboardItemText")), text);
        // swatchGradient tells the two swatch styles apart; an empty swatch rectangle counts as
        // neither.
        QCOMPARE(!layout.swatch.isEmpty() && layout.swatchGradient, gradientSwatch);
        QCOMPARE(!layout.swatch.isEmpty() && !layout.swatchGradient, flatSwatch);
        QCOMPARE(badgeSymbols(layout), badges);
        int x = -1;
        // x is the previous badge's right edge plus badgeSpacing, and each badge must start past
        // it; the starting -1 lets the first badge begin at column 0.
        for (const Layout::Badge &badge : layout.badges) {
            QCOMPARE(badge.rect.size(), QSize(14, 14));
            QVERIFY(badge.rect.left() > x);
            x = badge.rect.right() + Layout::badgeSpacing;
            // Badges sit between the text part and the hint.
            QVERIFY(badge.rect.left() > std::max(layout.text.right(), layout.swatch.right()));
            QVERIFY(badge.rect.right() < layout.hint.left());
        }
        // icon.right() + 1 is the first column past the icon, so the swatch starts exactly where
        // the text would otherwise begin.
        if (gradientSwatch) // the image's swatch takes the text's place
            QCOMPARE(layout.swatch.left(), layout.icon.right() + 1 + Layout::spacing);
        if (flatSwatch)
            QVERIFY(layout.swatch.left() > layout.text.right());
    }

    // Holding Option over a text row shows a caption naming the opposite of the default paste. It
    // is PasteWithoutFormattingText when formatting is kept by default and PasteWithFormattingText
    // when plain is the default. File URLs and rows without Option pressed get no caption.
    void optionCaption_data()
    {
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("fileURL");
        QTest::addColumn<bool>("alwaysPlain");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("not pressed") << false << false << false << "";
        QTest::newRow("pressed over a file") << true << true << false << "";
        QTest::newRow("pressed, formatting kept by default") << true << false << false << "PasteWithoutFormattingText";
        QTest::newRow("pressed, plain by default") << true << false << true << "PasteWithFormattingText";
    }
    void optionCaption()
    {
        QFETCH(bool, pressed);
        QFETCH(bool, fileURL);
        QFETCH(bool, alwaysPlain);
        QFETCH(QString, identifier);
        Input input = textRow();
        input.optionPressed = pressed;
        input.isFileURL = fileURL;
        input.settings.alwaysPasteWithoutFormatting = alwaysPlain;
        const Layout layout = Layout::compute(input, row, metrics);
        // Only caption identifiers contain "Paste", so filtering isolates them; joining gives ""
        // when there is none and makes a duplicate fail the comparison.
        const QStringList captions = layout.identifiers.filter(QStringLiteral("Paste"));
        QCOMPARE(captions.join(u','), identifier);
        QCOMPARE(layout.caption.isEmpty(), identifier.isEmpty());
        if (!identifier.isEmpty()) {
            // Text and caption fit the 34-pixel frame together.
            QVERIFY(layout.caption.top() > layout.text.bottom());
            QVERIFY(layout.text.top() >= 4);
            QVERIFY(layout.caption.bottom() <= 4 + 34);
        }
    }

    // lighter adds amount to red, green and blue, clamps each to 0..1 and keeps alpha; for example
    // 0.02 - 0.05 becomes 0, and 1.0 + 0.1 stays 1. The last case starts below 0, as extended sRGB
    // allows, and -0.05 + 0.1 gives 0.05 without clamping the input first.
    void lighter_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<qreal>("amount");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("darker, clamped at 0") << QColor::fromRgbF(0.02f, 0.5f, 1.0f) << -0.05
                                              << QColor::fromRgbF(0.0f, 0.45f, 0.95f);
        QTest::newRow("lighter, clamped at 1") << QColor::fromRgbF(0.02f, 0.5f, 1.0f) << 0.1
                                               << QColor::fromRgbF(0.12f, 0.6f, 1.0f);
        QTest::newRow("alpha kept") << QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f) << 0.1
                                    << QColor::fromRgbF(0.6f, 0.6f, 0.6f, 0.25f);
        QTest::newRow("extended sRGB below 0") << QColor::fromRgbF(-0.05f, 0.2f, 0.2f) << 0.1
                                               << QColor::fromRgbF(0.05f, 0.3f, 0.3f);
    }
    void lighter()
    {
        QFETCH(QColor, color);
        QFETCH(qreal, amount);
        QFETCH(QColor, expected);
        const QColor result = ColorBar::lighter(color, amount);
        // Channels are compared with a tolerance because float channels round; the red check also
        // prints the actual value when it fails.
        QVERIFY2(qAbs(result.redF() - expected.redF()) < 1e-4, qPrintable(QString::number(result.redF())));
        QVERIFY(qAbs(result.greenF() - expected.greenF()) < 1e-4);
        QVERIFY(qAbs(result.blueF() - expected.blueF()) < 1e-4);
        QVERIFY(qAbs(result.alphaF() - expected.alphaF()) < 1e-4);
    }

    // With the gradient on, colors returns three stops: a darker one, the colour itself and a
    // lighter one, checked here through the red channel. With the gradient off, it returns the
    // colour alone.
    void swatchColours()
    {
        const QColor color = QColor::fromRgbF(0.4f, 0.5f, 0.6f);
        const QList<QColor> stops = ColorBar::colors(color, true);
        QCOMPARE(stops.size(), 3);
        QCOMPARE(stops.at(1), color);
        QVERIFY(stops.at(0).redF() < color.redF() && stops.at(2).redF() > color.redF());
        QCOMPARE(ColorBar::colors(color, false), QList<QColor>{color});
        // A colour that is no colour stays as it is at every stop.
        QCOMPARE(ColorBar::colors(QColor(), true), (QList<QColor>{QColor(), QColor(), QColor()}));
    }
};

QTEST_GUILESS_MAIN(tst_ClipboardItemLayout)
#include "tst_clipboarditemlayout.moc"
