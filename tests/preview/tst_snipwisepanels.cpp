/*
 * Tests the colour, date and JSON Snipwise panels through their rows of label, value and copy
 * button, using a BoardClipboard that counts publications and lists its content as type=value
 * strings. Each click is checked to publish one item holding an empty own marker and the plain
 * string, replacing whatever was there. JSON rows reformat on click. A failed reformat shows an
 * alert, logs one line and leaves the clipboard as it was. Further tests check that values line up
 * whatever the label widths, the panel texts, and the rounded outline path with its gap for the
 * symbol.
 */
#include "support/linecapture.h"
#include "support/previewfixture.h"

#include "platform/memory/scriptedalertpresenter.h"
#include "preview/copybutton.h"
#include "preview/rectanglewithsymbol.h"
#include "preview/roundedrectangle.h"
#include "preview/snipwise/jsondetector.h"
#include "preview/snipwise/rgbcolor.h"
#include "preview/snipwisecolorview.h"
#include "preview/snipwisedateview.h"
#include "preview/snipwisejsonview.h"
#include "vocabulary/strings.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPainterPath>
#include <QTimeZone>
#include <QtTest>

using PreviewFixture::BoardClipboard;

namespace {

// Rows without a value widget, such as the JSON rows, add an empty string, so the list keeps one
// entry per row.
QStringList valuesOf(const SnipwisePanel &panel)
{
    QStringList values;
    for (int row = 0; row < panel.rowCount(); ++row)
        values << (panel.value(row) ? panel.value(row)->text() : QString());
    return values;
}

// Unlike valuesOf, this expects a label on every row.
QStringList labelsOf(const SnipwisePanel &panel)
{
    QStringList labels;
    for (int row = 0; row < panel.rowCount(); ++row)
        labels << panel.label(row)->text();
    return labels;
}

// The points a path passes through: starts, line ends and the end of every curve.
QList<QPointF> pathPoints(const QPainterPath &path, QList<QPainterPath::ElementType> *types = nullptr)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        // A CurveToElement holds the curve's first control point, not a point on the path, so only
        // the curve's end is recorded, under the CurveTo type.
        if (element.type == QPainterPath::CurveToElement) {
            i += 2; // the two data elements; the second is the end
            const QPainterPath::Element end = path.elementAt(i);
            points << QPointF(end.x, end.y);
            if (types)
                *types << QPainterPath::CurveToElement;
            continue;
        }
        points << QPointF(element.x, element.y);
        if (types)
            *types << element.type;
    }
    return points;
}

// An item with both HTML and plain text, so a copy can be seen to replace every type and not just
// the string.
ItemData previousContent()
{
    return {{PasteboardType::html, QByteArray("<p>before</p>")}, {PasteboardType::string, QByteArray("before")}};
}

} // namespace

class tst_SnipwisePanels : public QObject
{
    Q_OBJECT

private slots:
    // A fixed style keeps widget sizes independent of the platform's default style for the layout
    // checks.
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }
    // dateRows sets the default locale for each row, so it is reset to C after every test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void colourRowsAndTheirCopy()
    {
        BoardClipboard clipboard;
        clipboard.board.writeItem(previousContent());
        // Counts the publication made while setting up the previous content, so the click is
        // measured as exactly one more.
        const int before = clipboard.board.publications();

        SnipwiseColorView panel(*RGBColor::fromHex(u"#FF3300"), clipboard);
        QCOMPARE(labelsOf(panel), (QStringList{Strings::text("hex_string"), Strings::text("rgb_string"),
                                               Strings::text("hsl_string")}));
        // 0x33 is 51, so green is 0.2. Red is the maximum and the spread is 1, so hue is 60 × (0.2
        // − 0) = 12, saturation is 100% and lightness is (1 + 0) / 2 = 50%.
        QCOMPARE(valuesOf(panel), (QStringList{"#FF3300", "rgb(255, 51, 0)", "hsl(12, 100%, 50%)"}));

        QTest::mouseClick(panel.copyButton(1), Qt::LeftButton);
        QCOMPARE(clipboard.board.publications(), before + 1);
        // Only one item remains, so the HTML and string from previousContent are replaced, not
        // added to.
        QCOMPARE(clipboard.board.itemCount(), 1);
        // Exactly the marker, empty, and the plain string: what was there before is gone.
        QCOMPARE(clipboard.content(),
                 (QStringList{PasteboardType::ownMarker + "=", PasteboardType::string + "=rgb(255, 51, 0)"}));
        QCOMPARE(clipboard.copies, 0); // the entry copy of the history is not involved
    }

    void dateRows_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("values");

        // The Unix row is the raw seconds, the ISO row is always UTC with Z, and the RFC 2822 row
        // is in the given zone with its offset. A negative count is handled as well.
        QTest::newRow("before the epoch, UTC")
            << qint64(-1) << QByteArray("UTC") << QStringLiteral("en_US")
            << QStringList{"-1", "1969-12-31T23:59:59Z", "Wed, 31 Dec 1969 23:59:59 +0000"};
        // At 0 seconds Berlin is one hour ahead, so only the RFC row moves to 01:00 +0100.
        QTest::newRow("epoch, Berlin: ISO stays UTC")
            << qint64(0) << QByteArray("Europe/Berlin") << QStringLiteral("en_US")
            << QStringList{"0", "1970-01-01T00:00:00Z", "Thu, 01 Jan 1970 01:00:00 +0100"};
        QTest::newRow("summer time, New York")
            << qint64(1720000000) << QByteArray("America/New_York") << QStringLiteral("en_US")
            << QStringList{"1720000000", "2024-07-03T09:46:40Z", "Wed, 03 Jul 2024 05:46:40 -0400"};
        // All four locales expect identical strings, so no row may take on the locale's digits,
        // month names or calendar.
        for (const char *locale : {"de_DE", "ar_EG", "th_TH", "fa_IR"}) {
            QTest::newRow(qPrintable(QStringLiteral("2023, UTC, %1").arg(locale)))
                << qint64(1700000000) << QByteArray("UTC") << QString::fromLatin1(locale)
                << QStringList{"1700000000", "2023-11-14T22:13:20Z", "Tue, 14 Nov 2023 22:13:20 +0000"};
        }
        // Local mean time, +00:53:28 before 1893: whole minutes, time and zone agreeing.
        QTest::newRow("1800, Berlin")
            << qint64(-5364662400) << QByteArray("Europe/Berlin") << QStringLiteral("de_DE")
            << QStringList{"-5364662400", "1800-01-01T00:00:00Z", "Wed, 01 Jan 1800 00:53:00 +0053"};
        // The year is zero-padded to four digits in both forms.
        QTest::newRow("year 1, UTC")
            << qint64(-62135596800) << QByteArray("UTC") << QStringLiteral("th_TH")
            << QStringList{"-62135596800", "0001-01-01T00:00:00Z", "Mon, 01 Jan 0001 00:00:00 +0000"};
        // An empty values list marks this row: an unknown zone id must give the same offset as the
        // system zone.
        QTest::newRow("unknown zone is the system's") << qint64(0) << QByteArray("Nowhere/Special")
                                                     << QStringLiteral("en_US") << QStringList();
    }

    void dateRows()
    {
        QFETCH(qint64, seconds);
        QFETCH(QByteArray, zone);
        QFETCH(QString, locale);
        QFETCH(QStringList, values);
        QLocale::setDefault(QLocale(locale));
        // Offsets are compared instead of strings, since the system zone differs between machines.
        if (values.isEmpty()) {
            const int minutes = RFC2822Formatter(QTimeZone::systemTimeZoneId()).offsetMinutes(seconds);
            QCOMPARE(RFC2822Formatter(zone).offsetMinutes(seconds), minutes);
            return;
        }

        BoardClipboard clipboard;
        // The formatter is built from the row's locale and zone through fixedLocale.
        SnipwiseDateView panel(DateResult{seconds},
                               SnipwiseDateView::makeRFC2822Formatter(PreviewFixture::fixedLocale(locale, zone)),
                               clipboard);
        QCOMPARE(labelsOf(panel), (QStringList{Strings::text("unix_string"), Strings::text("iso8601_string"),
                                               Strings::text("rfc_2822")}));
        QCOMPARE(valuesOf(panel), values);
        // Each row copies exactly what it shows, one change per click.
        for (int row = 0; row < panel.rowCount(); ++row) {
            const int before = clipboard.board.publications();
            QTest::mouseClick(panel.copyButton(row), Qt::LeftButton);
            QCOMPARE(clipboard.board.publications(), before + 1);
            QCOMPARE(clipboard.content(),
                     (QStringList{PasteboardType::ownMarker + "=", PasteboardType::string + '=' + values.at(row)}));
        }
    }

    void jsonCopiesKeepEveryToken_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("expected");
        const QString json = QStringLiteral(R"({"b":1,"a":1,"a":[1.0,12345678901234567890]})");
        // The beautify row expects exactly what prettyPrinted gives for the compact text. The
        // minify row expects the compact text itself, so minifying the spaced input may only drop
        // whitespace.
        QTest::newRow("beautify") << 0 << *JsonDetector::prettyPrinted(json);
        QTest::newRow("minify") << 1 << json;
    }

    void jsonCopiesKeepEveryToken()
    {
        QFETCH(int, row);
        QFETCH(QString, expected);
        BoardClipboard clipboard;
        ScriptedAlertPresenter alerts;
        // trimmed removes only the outer spaces, and the inner spacing is left for minify to
        // remove.
        SnipwiseJsonView panel(JsonResult{QStringLiteral(R"( { "b" : 1, "a" : 1, "a" : [ 1.0, 12345678901234567890 ] } )")
                                              .trimmed()},
                               clipboard, alerts);
        QCOMPARE(labelsOf(panel), (QStringList{Strings::text("preview_snipwise_beautify_json"),
                                               Strings::text("preview_snipwise_minify_json")}));
        QVERIFY(!panel.value(0) && !panel.value(1)); // the JSON rows show no value

        QTest::mouseClick(panel.copyButton(row), Qt::LeftButton);
        QCOMPARE(clipboard.board.publications(), 1);
        QCOMPARE(clipboard.content(),
                 (QStringList{PasteboardType::ownMarker + "=", PasteboardType::string + '=' + expected}));
        // Key order, the duplicate key, 1.0 and the 20-digit number, as written.
        const QString copied = *clipboard.board.stringForType(0, PasteboardType::string);
        QVERIFY(copied.indexOf(u"\"b\"") < copied.indexOf(u"\"a\""));
        QCOMPARE(copied.count(u"\"a\""), 2);
        QVERIFY(copied.contains(u"1.0") && copied.contains(u"12345678901234567890"));
        // A successful copy shows no alert.
        QVERIFY(alerts.shownAlerts().isEmpty());
    }

    void failedJsonCopyAlertsAndLeavesTheClipboard_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("linePrefix");
        // A lone brace cannot be pretty printed, and a member without a value cannot be compacted.
        QTest::newRow("beautify an open brace") << QStringLiteral("{") << 0 << QStringLiteral("Error pretty printing JSON: ");
        QTest::newRow("minify an unfinished member")
            << QStringLiteral(R"({"secret-token-42": })") << 1 << QStringLiteral("Error compacting JSON to one line: ");
    }

    void failedJsonCopyAlertsAndLeavesTheClipboard()
    {
        QFETCH(QString, json);
        QFETCH(int, row);
        QFETCH(QString, linePrefix);
        BoardClipboard clipboard;
        // The prior content lets the test see that a failed copy leaves it in place.
        clipboard.board.writeItem(previousContent());
        const QStringList before = clipboard.content();
        ScriptedAlertPresenter alerts;
        SnipwiseJsonView panel(JsonResult{json}, clipboard, alerts);

        LineCapture lines;
        QTest::mouseClick(panel.copyButton(row), Qt::LeftButton);
        QCOMPARE(alerts.shownAlerts().size(), 1);
        const AlertSpec &alert = alerts.shownAlerts().constFirst();
        QCOMPARE(alert.messageText, Strings::text("error_alert_title"));
        QCOMPARE(alert.informativeText, Strings::text("preview_snipwise_action_error"));
        QCOMPARE(alert.buttons, QStringList{Strings::text("confirm_string")});
        // The one publication is the setup write, so the failed click published nothing.
        QCOMPARE(clipboard.board.publications(), 1);
        QCOMPARE(clipboard.content(), before);
        QCOMPARE(lines.lines().size(), 1);
        // If the check fails, the logged line itself is printed as the message.
        QVERIFY2(lines.lines().constFirst().startsWith(linePrefix), qPrintable(lines.lines().constFirst()));
        // The logged line must not contain the JSON between its first and last characters. A
        // one-character text is skipped, because its interior would be empty and trivially
        // contained.
        if (json.size() > 1)
            QVERIFY(!lines.lines().constFirst().contains(json.mid(1, json.size() - 2)));
    }

    void errorTitleIsGeneric()
    {
        // Shared by the store's alert and the JSON panel's: the store's wording is in its message.
        QVERIFY(!Strings::text("error_alert_title").contains(QLatin1String("history")));
        QVERIFY(Strings::text("error_alert_message").contains(QLatin1String("history")));
    }

    void valuesLineUpWhateverTheLabels()
    {
        BoardClipboard clipboard;
        SnipwiseDateView panel(DateResult{1700000000},
                               SnipwiseDateView::makeRFC2822Formatter(PreviewFixture::fixedLocale("en_US", "UTC")),
                               clipboard);
        // A fixed width keeps the layout the same from run to run.
        panel.setFixedWidth(300);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const int x = panel.value(0)->x();
        for (int row = 1; row < panel.rowCount(); ++row)
            QCOMPARE(panel.value(row)->x(), x);
        // Labels 0 and 1 differ in width, so the equal value positions above show a shared column
        // rather than equal labels.
        QVERIFY(panel.label(0)->sizeHint().width() != panel.label(1)->sizeHint().width());
        for (int row = 0; row < panel.rowCount(); ++row) {
            // Labels end left of the value column, and values end left of their copy buttons.
            QVERIFY(panel.label(row)->geometry().right() < x);
            QVERIFY(panel.value(row)->geometry().right() < panel.copyButton(row)->x());
            // Inside the frame, below the symbol.
            QVERIFY(panel.outlineRect().contains(panel.copyButton(row)->geometry()));
        }
        // The first row starts below the symbol at the top of the panel.
        QVERIFY(panel.label(0)->y() > panel.symbolRect().bottom());
    }

    void panelTexts()
    {
        BoardClipboard clipboard;
        SnipwiseColorView panel(RGBColor(0, 0, 0), clipboard);
        QCOMPARE(panel.toolTip(), Strings::text("preview_snipwise_tooltip"));
        QCOMPARE(panel.symbolName(), QStringLiteral("wand.and.stars"));
        QCOMPARE(panel.copyButton(0)->toolTip(), Strings::text("preview_copy_button"));
        // Plain text format makes the label and value show their text literally, never as rich
        // text.
        QCOMPARE(panel.label(0)->textFormat(), Qt::PlainText);
        QCOMPARE(panel.value(0)->textFormat(), Qt::PlainText);
    }

    void outlineOpensForTheSymbol_data()
    {
        QTest::addColumn<QRectF>("rect");
        // The moved row checks that every point is offset from the rect and not from the origin.
        QTest::newRow("at the origin") << QRectF(0, 0, 300, 100);
        QTest::newRow("moved") << QRectF(10, 20, 300, 100);
    }

    void outlineOpensForTheSymbol()
    {
        QFETCH(QRectF, rect);
        QCOMPARE(RectangleWithSymbol::topGapWidth, 27.0);
        // Radius 15 and gap 27, and the gap matches RectangleWithSymbol::topGapWidth checked
        // above.
        const QPainterPath path = RoundedRectangle{15, 27}.path(rect);
        QList<QPainterPath::ElementType> types;
        const QList<QPointF> points = pathPoints(path, &types);
        const qreal left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
        // For the moved rect the middle is 10 + 300 / 2 = 160, so the gap runs from 146.5 to
        // 173.5.
        const qreal middle = rect.center().x();
        // Corners of radius 15; the gap of 27 centred on the top edge, the only opening.
        const QList<QPointF> through{{left, top + 15},       {left + 15, top},    {middle - 13.5, top},
                                     {middle + 13.5, top},   {right - 15, top},   {right, top + 15},
                                     {right, bottom - 15},   {right - 15, bottom}, {left + 15, bottom},
                                     {left, bottom - 15},    {left, top + 15}};
        // The points must appear in this order but may have others between them. at only moves
        // forward, so a point found out of order fails.
        qsizetype at = 0;
        for (const QPointF &point : through) {
            while (at < points.size() && QLineF(points.at(at), point).length() > 1e-9)
                ++at;
            QVERIFY2(at < points.size(), qPrintable(QStringLiteral("(%1, %2) missing").arg(point.x()).arg(point.y())));
        }
        // Two moves: one starts the path and one jumps across the gap.
        QCOMPARE(types.count(QPainterPath::MoveToElement), 2);
        QCOMPARE(types.at(types.lastIndexOf(QPainterPath::MoveToElement)), QPainterPath::MoveToElement);
        const qsizetype gapMove = types.lastIndexOf(QPainterPath::MoveToElement);
        // The second move lands on the gap's far end, and the point just before it is the gap's
        // near end, so no segment is drawn across the gap.
        QCOMPARE(points.at(gapMove), QPointF(middle + 13.5, top));
        QCOMPARE(points.at(gapMove - 1), QPointF(middle - 13.5, top));
        // The curves stay inside the rectangle and still reach all four edges.
        QCOMPARE(path.boundingRect(), rect);
        // Not closed: it ends where it started, by a line, not by a close.
        QCOMPARE(points.constLast(), QPointF(left, top + 15));
        QCOMPARE(types.constLast(), QPainterPath::LineToElement);
    }
};

QTEST_MAIN(tst_SnipwisePanels)
#include "tst_snipwisepanels.moc"
