/*
 * Checks JsonDetector and JsonFormatter against table rows and generated text. detectJson first
 * looks at the shape: a text that opens with { or [ and closes with its partner. A wrong shape is
 * rejected silently. A right shape that the scanner rejects writes one diagnostic line, which
 * LineCapture collects here. compacted and prettyPrinted reformat through JsonFormatter under a
 * bound from maxOutputSize and write a prefixed line on failure. A seeded mutation run checks that
 * any text the scanner accepts reformats consistently.
 */
#include "preview/snipwise/jsondetector.h"
#include "preview/snipwise/jsonformatter.h"
#include "preview/snipwise/jsonscanner.h"
#include "support/linecapture.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Every diagnostic from detectJson starts with this prefix, followed by the scanner's error
// message.
const QString deserializePrefix = QStringLiteral("could not JSON deserialize: ");

// Opens depth brackets, then closes the same number: nested(3) is "[[[]]]", 2 * depth units long.
QString nested(int depth)
{
    return QString(depth, u'[') + QString(depth, u']');
}

// About 1 MB: an array of small objects.
QString arrayOfObjects()
{
    QString text = QStringLiteral("[");
    for (int i = 0; text.size() < (1 << 20); ++i) {
        if (i > 0)
            text += u',';
        text += QStringLiteral(R"({"id": %1, "name": "item \u00e9 %1", "tags": ["a", "b"], "ok": true, "v": -1.5e3})").arg(i);
    }
    return text + u']';
}

Result<QString> compact(const QString &text)
{
    // Both helpers bound the output the same way the detector does, from the input length.
    return JsonFormatter::format(text, JsonFormatter::Style::Compact, JsonDetector::maxOutputSize(text.size()));
}

Result<QString> pretty(const QString &text)
{
    return JsonFormatter::format(text, JsonFormatter::Style::Pretty, JsonDetector::maxOutputSize(text.size()));
}

} // namespace

class TestJsonDetector : public QObject
{
    Q_OBJECT

private slots:
    void detect_data();
    void detect();
    void resultIsTheTextItself();
    void reformat_data();
    void reformat();
    void reformatProperties_data();
    void reformatProperties();
    void bounds();
    void reformatFailuresWriteTheirPrefix();
    void randomMutationsNeverBreakTheScanner();
};

void TestJsonDetector::detect_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isJson");
    QTest::addColumn<QString>("line"); // the whole diagnostic line, or empty for none

    // json rows must be accepted with no line. silent rows must be rejected with no line. failing
    // rows must be rejected with exactly one line: the prefix plus the given error.
    const auto json = [](const char *name, const QString &text) {
        QTest::newRow(name) << text << true << QString();
    };
    const auto silent = [](const char *name, const QString &text) {
        QTest::newRow(name) << text << false << QString();
    };
    const auto failing = [](const char *name, const QString &text, const char *error) {
        QTest::newRow(name) << text << false << deserializePrefix + QLatin1String(error);
    };

    json("empty object", "{}");
    json("empty array", "[]");
    json("duplicate keys", R"({"b":1,"a":2,"b":3})");
    // Numbers are checked by grammar only, so a 20-digit integer and 1e400 pass even though a
    // double cannot hold them.
    json("numbers beyond double", R"([12345678901234567890, 1.0, 1e400, -0, 1E+2, "a/b", "\u00e9"])");
    json("all whitespace kinds", "[ \t\r\n1 ,\n\t2 ]");
    json("escapes", R"(["\"\\\/\b\f\n\r\t\u00E9"])");
    // The escape is checked as six characters and is not paired up as a surrogate.
    json("escaped lone surrogate (grammar only)", R"(["\ud800"])");
    json("literals", "[true,false,null]");
    json("surrogate pair in a string", QStringLiteral("[\"\U0001F600\"]"));
    json("DEL in a string", QStringLiteral("[\"\u007F\"]"));
    json("nested", R"({"a":{"b":[{},[],[{"c":null}]]}})");
    json("exponent forms", "[-0.0e-0, 1e+5, 2E3]");
    json("user's spacing", R"({"k": [1, 2]})");
    // Exactly maxDepth levels are accepted. The 100000-level row below fails at offset 10000, the
    // first bracket past that depth.
    json("10000 levels (the bound)", nested(JsonScanner::maxDepth));

    // Wrong shape: silently not JSON.
    silent("empty", "");
    silent("leading space", " {}");
    silent("mixed brackets", "{]");
    silent("quoted string", R"("{}")");
    silent("number", "42");
    silent("byte order mark", QStringLiteral("\uFEFF[1]"));
    // A bracket joined with a following or preceding mark into one character no longer counts as a
    // bare bracket, so these rows fail the shape check silently.
    silent("opening bracket with a combining mark", QStringLiteral("{\u0301}"));
    silent("closing bracket after a prepend mark", QStringLiteral("[1\u0600]"));
    silent("opening bracket with ZWJ", QStringLiteral("[\u200D1]"));
    // A raw unpaired surrogate is rejected without a line, unlike the grammar errors below.
    silent("lone surrogate in a string", QStringLiteral("[\"a") + QChar(0xD800) + QStringLiteral("\"]"));
    silent("single bracket", "[");

    // Right shape, not JSON: one line without the text.
    failing("trailing comma", "[1,]", "unexpected character at offset 3");
    failing("unquoted key", "{a:1}", "unexpected character at offset 1");
    failing("leading zero", "[01]", "invalid number at offset 1");
    failing("NaN", "[NaN]", "unexpected character at offset 1");
    failing("bare decimal point", "[1.]", "invalid number at offset 1");
    failing("raw tab in a string", "[\"\t\"]", "unescaped control character in string at offset 2");
    // Whitespace is skipped before trailing content is reported, so "[1] [2]" fails at index 4,
    // the second opening bracket.
    failing("two documents", "[1] [2]", "unexpected content after the document at offset 4");
    failing("extra closing brace", R"({"a":1}})", "unexpected content after the document at offset 7");
    failing("Markdown links", "[a](b) and [c]", "unexpected character at offset 1");
    failing("bad escape", R"(["\x"])", "invalid escape sequence at offset 2");
    failing("short unicode escape", R"(["\u12G4"])", "invalid escape sequence at offset 2");
    failing("unterminated string", R"(["abc])", "unexpected end of text at offset 6");
    failing("missing colon", R"({"a" 1})", "unexpected character at offset 5");
    failing("missing value", R"({"a":})", "unexpected character at offset 5");
    failing("object trailing comma", R"({"a":1,})", "unexpected character at offset 7");
    failing("leading comma", "[,1]", "unexpected character at offset 1");
    failing("plus sign", "[+1]", "unexpected character at offset 1");
    failing("minus alone", "[-]", "invalid number at offset 1");
    failing("empty exponent", "[1e]", "invalid number at offset 1");
    failing("capitalised literal", "[True]", "unexpected character at offset 1");
    failing("truncated literal", "[tru]", "unexpected character at offset 1");
    failing("no-break space is not whitespace", QStringLiteral("[\u00A01]"), "unexpected character at offset 1");
    failing("100000 levels", nested(100000), "nesting deeper than 10000 levels at offset 10000");
    // A comma placed before the final bracket of the 1 MiB array puts the error at the last index,
    // so the whole text is read before it fails.
    QString brokenEnd = arrayOfObjects();
    brokenEnd.insert(brokenEnd.size() - 1, u',');
    failing("1 MB failing at the last element", brokenEnd,
            qPrintable(QStringLiteral("unexpected character at offset %1").arg(brokenEnd.size() - 1)));
}

void TestJsonDetector::detect()
{
    QFETCH(QString, text);
    QFETCH(bool, isJson);
    QFETCH(QString, line);

    LineCapture capture;
    // Only whether a result exists and the captured lines are compared, not the result's contents.
    const std::optional<JsonResult> result = JsonDetector().detectJson(text);
    QCOMPARE(result.has_value(), isJson);
    QCOMPARE(capture.lines(), line.isEmpty() ? QStringList() : QStringList{line});
}

void TestJsonDetector::resultIsTheTextItself()
{
    const QString text = arrayOfObjects();
    const std::optional<SnipwiseDetectionResult> result = JsonDetector().detect(text);
    QVERIFY(result);
    const JsonResult *json = std::get_if<JsonResult>(&*result);
    QVERIFY(json);
    // QString shares its data implicitly, so equal data pointers show that the result holds the
    // input without a 1 MiB copy.
    QCOMPARE(json->json.constData(), text.constData()); // shared, not copied
}

void TestJsonDetector::reformat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("compact");
    QTest::addColumn<QString>("pretty");

    // Compact drops all whitespace outside strings. Pretty puts each member on its own line with
    // two-space indents and ": " after keys, while empty containers stay "{}" and "[]".
    QTest::newRow("empty object") << "{}" << "{}" << "{}";
    QTest::newRow("empty array") << " [ \n ] " << "[]" << "[]";
    QTest::newRow("order and duplicates kept") << R"({"b": 1, "a": 2, "b": 3})" << R"({"b":1,"a":2,"b":3})"
                                               << "{\n  \"b\": 1,\n  \"a\": 2,\n  \"b\": 3\n}";
    QTest::newRow("tokens verbatim")
        << R"([12345678901234567890, 1.0, 1e400, -0, 1E+2, "a/b", "\u00e9", "x\/y"])"
        << R"([12345678901234567890,1.0,1e400,-0,1E+2,"a/b","\u00e9","x\/y"])"
        << "[\n  12345678901234567890,\n  1.0,\n  1e400,\n  -0,\n  1E+2,\n  \"a/b\",\n  \"\\u00e9\",\n  \"x\\/y\"\n]";
    QTest::newRow("spaces inside strings kept") << R"([ "a b" , "c\" d" ])" << R"(["a b","c\" d"])"
                                                << "[\n  \"a b\",\n  \"c\\\" d\"\n]";
    QTest::newRow("nesting and empty containers")
        << R"({"k": [1, 2], "e": {}, "f": [[]], "o": {"x": null}})"
        << R"({"k":[1,2],"e":{},"f":[[]],"o":{"x":null}})"
        << "{\n  \"k\": [\n    1,\n    2\n  ],\n  \"e\": {},\n  \"f\": [\n    []\n  ],\n  \"o\": {\n    \"x\": null\n  }\n}";
}

void TestJsonDetector::reformat()
{
    QFETCH(QString, text);
    QFETCH(QString, compact);
    QFETCH(QString, pretty);
    LineCapture capture;
    QCOMPARE(JsonDetector::compacted(text), std::optional<QString>(compact));
    QCOMPARE(JsonDetector::prettyPrinted(text), std::optional<QString>(pretty));
    // Successful reformatting writes no lines.
    QCOMPARE(capture.lines(), QStringList());
}

void TestJsonDetector::reformatProperties_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "{}";
    QTest::newRow("duplicates") << R"({"b":1,"a":2,"b":3})";
    QTest::newRow("numbers") << R"([12345678901234567890, 1.0, 1e400, -0, 1E+2, "a/b", "\u00e9"])";
    QTest::newRow("deep mixed") << R"({"a":{"b":[{},[],[{"c":[1,{"d":"e f"}]}]]}, "g" : [ ] })";
    QTest::newRow("whitespace kinds") << "[ \t\r\n1 ,\n\t2 ]";
    QTest::newRow("1 MB array of objects") << arrayOfObjects();
    // Indenting 2000 levels takes about 4 x (2000 x 1999 / 2), roughly 8 x 10^6 units. That is
    // inside the 16 M bound, unlike the 10000-level text in bounds().
    QTest::newRow("2000 levels") << nested(2000);
}

void TestJsonDetector::reformatProperties()
{
    QFETCH(QString, text);
    const Result<QString> compacted = compact(text);
    const Result<QString> beautified = pretty(text);
    // Both styles must succeed on valid input. The checks after show that both produce valid JSON,
    // that compacting the pretty form equals compacting the original, and that each style leaves
    // its own output unchanged.
    QVERIFY(compacted && beautified);
    QVERIFY(JsonScanner::isValid(*compacted));
    QVERIFY(JsonScanner::isValid(*beautified));
    QCOMPARE(*compact(*beautified), *compacted);
    QCOMPARE(*compact(*compacted), *compacted);
    QCOMPARE(*pretty(*beautified), *beautified);
    // Compacting only removes whitespace, so it never grows the text.
    QVERIFY(compacted->size() <= text.size());
}

void TestJsonDetector::bounds()
{
    LineCapture capture;
    // At the depth bound the text is JSON and compacts, but indenting it would take
    // about 2 x 10^8 characters: past the output bound.
    const QString deepest = nested(JsonScanner::maxDepth);
    QCOMPARE(JsonDetector::compacted(deepest), std::optional<QString>(deepest));
    QCOMPARE(JsonDetector::prettyPrinted(deepest), std::nullopt);
    QCOMPARE(capture.lines(), QStringList{QStringLiteral("Error pretty printing JSON: output too large")});

    // The bound is max(16 M, 8 x input) code units.
    QCOMPARE(JsonDetector::maxOutputSize(10), qsizetype(16 * 1024 * 1024));
    QCOMPARE(JsonDetector::maxOutputSize(4 * 1024 * 1024), qsizetype(32 * 1024 * 1024));
    // The pretty form of "[1,2]" is 12 units: two brackets, two digits, a comma, three newlines
    // and four spaces of indent. A bound of 12 fits and 11 does not, so the bound is inclusive.
    const Result<QString> justFits = JsonFormatter::format(u"[1,2]", JsonFormatter::Style::Pretty, 12);
    QVERIFY(justFits);
    QCOMPARE(*justFits, QStringLiteral("[\n  1,\n  2\n]"));
    const Result<QString> tooBig = JsonFormatter::format(u"[1,2]", JsonFormatter::Style::Pretty, 11);
    QCOMPARE(tooBig.error(), JsonFormatter::outputTooLargeError());
    // Invalid text is reported as such even when the output bound is hit first.
    const Result<QString> invalid = JsonFormatter::format(u"[1,2,]", JsonFormatter::Style::Pretty, 3);
    QCOMPARE(invalid.error(), QStringLiteral("unexpected character at offset 5"));
}

void TestJsonDetector::reformatFailuresWriteTheirPrefix()
{
    LineCapture capture;
    QCOMPARE(JsonDetector::compacted(QStringLiteral("[1,]")), std::nullopt);
    QCOMPARE(JsonDetector::prettyPrinted(nested(100000)), std::nullopt);
    // An unpaired low surrogate in a string fails without writing a line: the capture below holds
    // only the lines of the first two calls.
    QCOMPARE(JsonDetector::compacted(QStringLiteral("[\"") + QChar(0xDC00) + QStringLiteral("\"]")), std::nullopt);
    QCOMPARE(capture.lines(),
             (QStringList{QStringLiteral("Error compacting JSON to one line: unexpected character at offset 3"),
                          QStringLiteral("Error pretty printing JSON: nesting deeper than 10000 levels at offset 10000")}));
}

void TestJsonDetector::randomMutationsNeverBreakTheScanner()
{
    // The seeds cover every kind of value, escapes and a surrogate pair, so every mutation starts
    // from a valid document.
    const QStringList seeds = {
        R"({"a": [1, 2.5e-3, "x\"y"], "b": {"c": null, "d": [true, false]}})",
        R"([[], {}, [[{"k": "\u00e9"}]], -0, 1E+9])",
        QStringLiteral("[\"\U0001F600\", \"tab\\t\"]"),
    };
    // The alphabet mixes JSON punctuation, digits, the letters of the literals, whitespace, a
    // non-ASCII letter, each half of a surrogate pair and a control character. Edits can therefore
    // produce lone surrogates and raw control characters.
    const QString alphabet = QStringLiteral("{}[]\",:\\-+.0123456789eEtrufalsn u \t\n\r") + QChar(0x00e9)
        + QChar(0xD83D) + QChar(0xDE00) + QChar(0x0001);
    // A fixed seed makes every run apply the same mutations, so a failure can be reproduced.
    QRandomGenerator random(20240102);
    LineCapture capture;
    int valid = 0;
    for (int round = 0; round < 20000; ++round) {
        QString text = seeds[random.bounded(int(seeds.size()))];
        const int edits = 1 + random.bounded(4);
        // Makes one to four edits. Each inserts, deletes or replaces one unit, or copies a slice
        // of up to 8 units to another position, with mid stopping at the end of the text. The loop
        // stops once the text is empty, leaving no position to edit.
        for (int e = 0; e < edits && !text.isEmpty(); ++e) {
            const int at = random.bounded(int(text.size()));
            const QChar c = alphabet[random.bounded(int(alphabet.size()))];
            switch (random.bounded(4)) {
            case 0: text.insert(at, c); break;
            case 1: text.remove(at, 1); break;
            case 2: text[at] = c; break;
            default: text.insert(at, text.mid(random.bounded(int(text.size())), 1 + random.bounded(8))); break;
            }
        }
        // The result is ignored: any text only has to be scanned without crashing or hanging.
        JsonDetector().detectJson(text);
        if (!JsonScanner::isValid(text))
            continue;
        ++valid;
        const Result<QString> compacted = compact(text);
        const Result<QString> beautified = pretty(text);
        QVERIFY(compacted && beautified);
        QCOMPARE(*compact(*beautified), *compacted);
        QVERIFY(JsonScanner::isValid(*beautified));
    }
    // Requires enough valid texts for the property checks above to have run meaningfully.
    QVERIFY2(valid > 100, "the mutations should leave some documents valid");
}

QTEST_GUILESS_MAIN(TestJsonDetector)
#include "tst_jsondetector.moc"
