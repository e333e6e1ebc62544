/*
 * Tests ColorDetector, which accepts a whole string as one colour in #hex, 0x hex, rgb() or hsl()
 * notation and yields an RGBColor of double channels. detect_data lists accepted and rejected
 * texts with the expected hex, rgb and hsl renderings. detect checks these through RGBColor's text
 * methods and HSLColor::fromRGB. The remaining tests check that every byte value survives the trip
 * through doubles, that channels round to the nearest byte, and that detect wraps its result as
 * the ColorResult alternative of SnipwiseDetectionResult.
 */
#include "preview/snipwise/colordetector.h"
#include "preview/snipwise/hslcolor.h"
#include "preview/snipwise/rgbcolor.h"

#include <QTest>

class TestColorDetector : public QObject
{
    Q_OBJECT

private slots:
    void detect_data();
    void detect();
    void everyByteRoundTrips();
    void blueNoiseRoundsToNearest();
    void resultIsTheDetectorsKind();

private:
    ColorDetector m_detector;
};

void TestColorDetector::detect_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex"); // empty: not a colour
    QTest::addColumn<QString>("rgb");
    QTest::addColumn<QString>("hsl");

    // Each triple is ordered hex, rgb, hsl, matching the order in which the colour lambda streams
    // them.
    const QString white[] = {"#FFFFFF", "rgb(255, 255, 255)", "hsl(0, 0%, 100%)"};
    const QString red[] = {"#FF0000", "rgb(255, 0, 0)", "hsl(0, 100%, 50%)"};
    const auto colour = [](const char *name, const QString &text, const QString (&expected)[3]) {
        QTest::newRow(name) << text << expected[0] << expected[1] << expected[2];
    };
    // A row with all three expectations empty; detect reads the empty hex as "no colour expected".
    const auto none = [](const char *name, const QString &text) {
        QTest::newRow(name) << text << QString() << QString() << QString();
    };

    // Notations and their spelling.
    colour("#FFF", "#FFF", white);
    colour("#fff", "#fff", white);
    // The three-digit form doubles each digit, so fff becomes FFFFFF.
    colour("0xfff", "0xfff", white);
    colour("0xff0000", "0xff0000", red);
    colour("RGB(255,0,0)", "RGB(255,0,0)", red);
    colour("rgb several spaces", "rgb(255,   0, 0)", red);
    // A hue of 360 wraps to 0, so the hsl text shows hue 0.
    colour("hsl(360) is hue 0", "hsl(360, 100%, 50%)", red);
    colour("HSL upper case", "HSL(0, 100%, 50%)", red);
    colour("black", "rgb(0, 0, 0)", {"#000000", "rgb(0, 0, 0)", "hsl(0, 0%, 0%)"});
    // Worked example: 26, 43, 60 give max 60/255 and min 26/255, so lightness is (60+26)/510 =
    // 16.9%. Saturation is 34/86 = 39.5%. With blue largest, hue is 60*(26-43)/34 + 240 = 210.
    colour("#1A2B3C", "#1A2B3C", {"#1A2B3C", "rgb(26, 43, 60)", "hsl(210, 39.5%, 16.9%)"});
    colour("#FF3300", "#FF3300", {"#FF3300", "rgb(255, 51, 0)", "hsl(12, 100%, 50%)"});

    // Rounding to the nearest byte (halves up), not up.
    colour("127.5 rounds to 128", "hsl(120, 100%, 25%)", {"#008000", "rgb(0, 128, 0)", "hsl(120, 100%, 25%)"});
    colour("0.6000000000000001 is 153", "hsl(210, 50%, 40%)", {"#336699", "rgb(51, 102, 153)", "hsl(210, 50%, 40%)"});
    colour("light red 90%", "hsl(0, 100%, 90%)", {"#FFCCCC", "rgb(255, 204, 204)", "hsl(0, 100%, 90%)"});
    colour("light red 80%", "hsl(0, 100%, 80%)", {"#FF9999", "rgb(255, 153, 153)", "hsl(0, 100%, 80%)"});
    // HSLColor::fromRGB works on the unrounded doubles, so the hsl text gives back the input hue
    // and saturation, shown with one decimal.
    colour("fractions", "hsl(120.5, 50.25%, 50%)", {"#3FC040", "rgb(63, 192, 64)", "hsl(120.5, 50.2%, 50%)"});
    // 6.25 is exact in binary: one decimal rounds the tie to even (6.2), the green 135.47 to 135.
    colour("tie to even", "hsl(180, 6.25%, 50%)", {"#788787", "rgb(120, 135, 135)", "hsl(180, 6.2%, 50%)"});

    // Unicode white space and a final line terminator.
    colour("no-break space after comma", QStringLiteral("rgb(1,\u00A02,3)"),
           {"#010203", "rgb(1, 2, 3)", "hsl(210, 50%, 0.8%)"});
    // Exactly one final line terminator is allowed (LF, CRLF or U+2028). Two breaks or a tab are
    // rejected further down.
    colour("final LF", "#fff\n", white);
    colour("final CRLF", "#fff\r\n", white);
    colour("final line separator", QStringLiteral("#fff\u2028"), white);
    // White space between values is not capped by length.
    colour("half a million spaces", "rgb(1," + QString(500000, u' ') + "2,3)",
           {"#010203", "rgb(1, 2, 3)", "hsl(210, 50%, 0.8%)"});
    // A number too small for a double still reads (as zero); one too large is out of range.
    colour("hue underflows to 0", "hsl(0." + QString(400, u'0') + "1, 100%, 50%)", red);
    none("hue overflows", "hsl(1" + QString(400, u'0') + ", 100%, 50%)");
    // Leading zeros do not make a number too long to read.
    colour("rgb with forty leading zeros", "rgb(" + QString(40, u'0') + "255, 0, " + QString(40, u'0') + ")", red);
    colour("hsl with forty leading zeros", "hsl(" + QString(40, u'0') + "0, 100%, 50%)", red);

    // The 0x prefix must be lower case, although hex digits may be either case.
    none("0X upper case prefix", "0XFF0000");
    none("four digits", "#FFFF");
    none("no prefix", "ff0000");
    // White space is accepted after commas, but not directly inside the parentheses.
    none("space after parenthesis", "rgb( 255,0,0)");
    none("space before parenthesis", "rgb(255,0,0 )");
    none("256", "rgb(256, 0, 0)");
    // A value too long to read is rejected instead of being clamped or wrapped.
    none("twenty digits", "rgb(" + QString(20, u'1') + ", 0, 0)");
    // Only ASCII digits are read in rgb() and hsl().
    none("Arabic-Indic digit in rgb", QStringLiteral("rgb(\u0661,2,3)"));
    none("Arabic-Indic digit in hsl", QStringLiteral("hsl(\u0661\u0662\u0660, 50%, 50%)"));
    none("hue 361", "hsl(361, 50%, 50%)");
    none("saturation 100.5", "hsl(0, 100.5%, 50%)");
    none("no percent signs", "hsl(120, 100, 50)");
    none("minus sign", "hsl(-1, 50%, 50%)");
    // The colour must be the whole text, not a part of it.
    none("inside a sentence", "a #FFF b");
    none("followed by a full stop", "#FFF.");
    none("two final line breaks", "#fff\n\n");
    none("final tab", "#fff\t");
    none("empty", "");
    none("lone surrogate", QStringLiteral("rgb(1,2,3)") + QChar(0xD800));
    // The megabyte rows bound the input the detector must reject, including texts that start like
    // a colour.
    none("1 MB of prose", QString(1 << 20, u'a'));
    none("1 MB starting with #", "#" + QString(1 << 20, u'f'));
    none("1 MB starting with rgb(", "rgb(" + QString(1 << 20, u'1'));
}

void TestColorDetector::detect()
{
    QFETCH(QString, text);
    QFETCH(QString, hex);
    QFETCH(QString, rgb);
    QFETCH(QString, hsl);

    const std::optional<ColorResult> result = m_detector.detectColor(text);
    // Whether a result exists must match whether the row expects a hex text.
    QCOMPARE(result.has_value(), !hex.isEmpty());
    if (!result)
        return;
    QCOMPARE(result->color.hexString(), hex);
    QCOMPARE(result->color.rgbText(), rgb);
    QCOMPARE(HSLColor::fromRGB(result->color).hslText(), hsl);
}

void TestColorDetector::everyByteRoundTrips()
{
    // Hex and rgb() texts of every byte value come back unchanged through the doubles.
    for (int v = 0; v < 256; ++v) {
        // Example for v = 26: 255-26 = 229 and 26/2 = 13, giving #1AE50D.
        const QString hex = QString::asprintf("#%02X%02X%02X", v, 255 - v, v / 2);
        const QString rgb = QStringLiteral("rgb(%1, %2, %3)").arg(v).arg(255 - v).arg(v / 2);
        const std::optional<RGBColor> fromHex = m_detector.parseHexColor(hex);
        const std::optional<RGBColor> fromRgb = m_detector.parseRGBColor(rgb);
        QVERIFY(fromHex && fromRgb);
        // Both parsers must produce identical doubles for the same bytes.
        QCOMPARE(*fromHex, *fromRgb);
        QCOMPARE(fromHex->hexString(), hex);
        QCOMPARE(fromRgb->rgbText(), rgb);
    }
}

void TestColorDetector::blueNoiseRoundsToNearest()
{
    // The conversion must give exactly this value; rounding it up would give 154.
    const RGBColor color = RGBColor::fromHSL(210.0 / 360, 0.5, 0.4);
    QCOMPARE(color.blue(), 0.6000000000000001);
    // channelByte scales by 255 and rounds to nearest: 0.6000000000000001 gives
    // 153.00000000000003, hence 153. Likewise 0.5 gives 127.5, hence 128.
    QCOMPARE(RGBColor::channelByte(color.blue()), 153);
    QCOMPARE(RGBColor::channelByte(0.5), 128);
    QCOMPARE(RGBColor::channelByte(1.0), 255);
    QCOMPARE(RGBColor::channelByte(0.0), 0);
}

void TestColorDetector::resultIsTheDetectorsKind()
{
    const std::optional<SnipwiseDetectionResult> result = m_detector.detect(QStringLiteral("#FF3300"));
    QVERIFY(result);
    // detect returns the shared variant type; get_if selects the ColorResult alternative.
    const ColorResult *colour = std::get_if<ColorResult>(&*result);
    QVERIFY(colour);
    // 0x33 is 51, and 51/255 must compare equal to 0.2.
    QCOMPARE(colour->color, RGBColor(1.0, 0.2, 0.0));
    // A bare number is not a colour, although DateDetector accepts one as an epoch time.
    QVERIFY(!m_detector.detect(QStringLiteral("42")));
}

QTEST_GUILESS_MAIN(TestColorDetector)
#include "tst_colordetector.moc"
