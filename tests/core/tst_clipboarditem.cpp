/*
 * Checks ClipboardItem's value behaviour through data-driven QTest rows: the hex digest of its
 * representations, equality and qHash, how a type given twice is collapsed, merging with a stored
 * entry, parsing of the modified marker, and which image and byte count it reports. Each test
 * builds items through makeItem, so only the ItemData varies unless a test passes more. Rows keep
 * a representation with empty bytes apart from one with no bytes at all, because several rules
 * treat the two differently.
 */
#include "vocabulary/clipboarditem.h"
#include "vocabulary/pasteboardtype.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QTimeZone>

#include <limits>

// QTest columns and QFETCH carry row values as QVariant, so ItemData needs a metatype before it
// can appear in any _data table.
Q_DECLARE_METATYPE(ItemData)

namespace {

// Bytes are present here, possibly empty; noBytes below gives std::nullopt, meaning the type is
// listed with no payload, which rows expect to compare and count differently from empty bytes.
Representation rep(const QString &type, const QByteArray &bytes) { return {type, bytes}; }
Representation noBytes(const QString &type) { return {type, std::nullopt}; }

// By default source and URL are unset and the date is the current time, so tests about data alone
// pass nothing else; equalityIgnoresEverythingButData and updateFromStoredEntry pass them to show
// they are ignored or merged.
std::unique_ptr<ClipboardItem> makeItem(ItemData data, std::optional<QString> source = std::nullopt,
                                        std::optional<QUrl> url = std::nullopt,
                                        QDateTime date = QDateTime::currentDateTimeUtc())
{
    return std::make_unique<ClipboardItem>(std::move(data), std::move(source), std::move(url), std::move(date));
}

// A small picture in the given format; its size tells which representation was decoded.
QByteArray encodedImage(const char *format, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // save() fails when Qt has no writer for the format; stopping the run here keeps rows from
    // going ahead with empty bytes that would look like a missing representation.
    if (!image.save(&buffer, format))
        qFatal("could not encode a %s test image", format);
    return bytes;
}

// Bytes that no image reader in these rows accepts; the explicit length 40 keeps all of them, and
// rows expect this size in contentByteCount wherever the broken representation is the one counted.
const QByteArray brokenImage("\x89PNG\r\n\x1a\n but nothing after the signature", 40);

} // namespace

class TestClipboardItem : public QObject
{
    Q_OBJECT

private slots:
    void hashedData_data();
    void hashedData();
    void equalityAndHash_data();
    void equalityAndHash();
    void equalityIgnoresEverythingButData();
    void typeListedTwiceHoldsTheLast_data();
    void typeListedTwiceHoldsTheLast();
    void updateFromStoredEntry_data();
    void updateFromStoredEntry();
    void modifiedMarkerValue_data();
    void modifiedMarkerValue();
    void imageAndContentByteCount_data();
    void imageAndContentByteCount();
};

// Expected values are 32-digit lowercase hex digests. The rows pin how representations are
// serialized: type and bytes are joined with no separator (a+bc matches ab+c), the given order
// does not matter (marker first or last gives one digest), a type with no bytes hashes like one
// with zero bytes, a type name alone still changes the digest, and keys sort by Unicode code
// point.
void TestClipboardItem::hashedData_data()
{
    QTest::addColumn<ItemData>("data");
    QTest::addColumn<QString>("expected");

    const QString text = PasteboardType::utf8PlainText;
    const QString marker = PasteboardType::ownMarker;
    QTest::newRow("empty map") << ItemData{} << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("a + bc") << ItemData{rep("a", "bc")} << "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("ab + c") << ItemData{rep("ab", "c")} << "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("plain text") << ItemData{rep(text, "hello")} << "781ead043def3a46132f8833bac0c2ab";
    QTest::newRow("text + marker with zero bytes")
        << ItemData{rep(text, "hello"), rep(marker, QByteArray(""))} << "8303b24694c23dfca4f1911bad6e340f";
    QTest::newRow("text + marker without bytes")
        << ItemData{rep(text, "hello"), noBytes(marker)} << "8303b24694c23dfca4f1911bad6e340f";
    QTest::newRow("marker first, then text")
        << ItemData{noBytes(marker), rep(text, "hello")} << "8303b24694c23dfca4f1911bad6e340f";
    QTest::newRow("only a type without bytes") << ItemData{noBytes(PasteboardType::png)}
                                               << "4165b9aa9e7173d2a2ccbd0620815c7d";
    // The explicit length 3 keeps the NUL and the b after it, so bytes past a NUL must reach the
    // digest.
    QTest::newRow("bytes with NUL") << ItemData{rep(text, QByteArray("a\0b", 3))} << "edfbc924b1a9738bd9f651b9ff7c2538";
    // Code-point order puts U+FFFD before U+1F600; UTF-16 unit order would not.
    QTest::newRow("keys by code point")
        << ItemData{rep(QString::fromUcs4(U"\U0001F600"), "y"), rep(QString(QChar(0xFFFD)), "x")}
        << "5d0579319ca0d7124626e97712bbf77d";
}

void TestClipboardItem::hashedData()
{
    QFETCH(ItemData, data);
    QFETCH(QString, expected);
    // The static computeHashedData and the digest held by an item built from the same data must
    // agree for every row.
    QCOMPARE(ClipboardItem::computeHashedData(data), expected);
    QCOMPARE(makeItem(data)->hashedData(), expected);
}

// equal and sameHash are separate columns because the relations differ: a+bc and ab+c share a
// hashedData digest yet must be unequal with different qHash values, so qHash is not derived from
// hashedData alone; zero bytes against no bytes are unequal items whose qHash still matches.
void TestClipboardItem::equalityAndHash_data()
{
    QTest::addColumn<ItemData>("first");
    QTest::addColumn<ItemData>("second");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<bool>("sameHash");

    const QString text = PasteboardType::utf8PlainText;
    const QString html = PasteboardType::html;
    QTest::newRow("same types, other order")
        << ItemData{rep(text, "hi"), rep(html, "<b>hi</b>")} << ItemData{rep(html, "<b>hi</b>"), rep(text, "hi")}
        << true << true;
    QTest::newRow("a+bc against ab+c") << ItemData{rep("a", "bc")} << ItemData{rep("ab", "c")} << false << false;
    QTest::newRow("zero bytes against no bytes")
        << ItemData{rep(text, "hi"), rep(PasteboardType::ownMarker, QByteArray(""))}
        << ItemData{rep(text, "hi"), noBytes(PasteboardType::ownMarker)} << false << true;
    QTest::newRow("one more type") << ItemData{rep(text, "hi")} << ItemData{rep(text, "hi"), rep(html, "hi")} << false
                                   << false;
    QTest::newRow("other bytes") << ItemData{rep(text, "hi")} << ItemData{rep(text, "ho")} << false << false;
    QTest::newRow("bytes after a NUL count") << ItemData{rep(text, QByteArray("a\0b", 3))}
                                             << ItemData{rep(text, QByteArray("a\0c", 3))} << false << false;
    QTest::newRow("same type names, bytes swapped")
        << ItemData{rep(text, "x"), rep(html, "y")} << ItemData{rep(text, "y"), rep(html, "x")} << false << false;
    QTest::newRow("both empty") << ItemData{} << ItemData{} << true << true;
}

void TestClipboardItem::equalityAndHash()
{
    QFETCH(ItemData, first);
    QFETCH(ItemData, second);
    QFETCH(bool, equal);
    QFETCH(bool, sameHash);

    const auto a = makeItem(first);
    const auto b = makeItem(second);
    // Equality is checked both ways round so an operator== that depends on argument order fails;
    // the fixed seed 7 keeps the two qHash calls comparable.
    QCOMPARE(*a == *b, equal);
    QCOMPARE(*b == *a, equal);
    QCOMPARE(qHash(*a, 7) == qHash(*b, 7), sameHash);
}

// Two items with the same data but different id, source, URL, creation date and paste count must
// compare equal and hash alike, so none of that metadata may enter operator==, qHash or
// hashedData.
void TestClipboardItem::equalityIgnoresEverythingButData()
{
    const ItemData data{rep(PasteboardType::utf8PlainText, "same")};
    const auto a = makeItem(data, QStringLiteral("org.kde.kate"),
                            QUrl(QStringLiteral("file:///usr/share/applications/org.kde.kate.desktop")),
                            QDateTime(QDate(2024, 1, 1), QTime(8, 0), QTimeZone::utc()));
    auto b = makeItem(data, std::nullopt, std::nullopt, QDateTime(QDate(2025, 6, 1), QTime(9, 0), QTimeZone::utc()));
    b->setTimesPasted(4);

    // The ids must differ, so the equality below cannot come from sharing an id.
    QVERIFY(a->id() != b->id());
    QVERIFY(*a == *b);
    QCOMPARE(qHash(*a), qHash(*b));
    QCOMPARE(a->hashedData(), b->hashedData());
}

// Each row gives representations with repeated types and the ItemData expected to be held.
// PasteboardType::string and utf8PlainText count as one type; the last occurrence wins, even a
// last one without bytes; and the held entry keeps the place of the first occurrence, as in the
// row where text ends up ahead of html.
void TestClipboardItem::typeListedTwiceHoldsTheLast_data()
{
    QTest::addColumn<ItemData>("given");
    QTest::addColumn<ItemData>("held");

    const QString text = PasteboardType::utf8PlainText;
    const QString html = PasteboardType::html;
    QTest::newRow("string and UTF-8 text are one name")
        << ItemData{rep(PasteboardType::string, "first"), rep(PasteboardType::utf8PlainText, "second")}
        << ItemData{rep(text, "second")};
    QTest::newRow("three times") << ItemData{rep(text, "a"), noBytes(text), rep(text, "c")} << ItemData{rep(text, "c")};
    QTest::newRow("the last without bytes, in the first place")
        << ItemData{rep(text, "a"), rep(html, "h"), noBytes(text)} << ItemData{noBytes(text), rep(html, "h")};
    QTest::newRow("two types twice")
        << ItemData{rep(html, "1"), rep(text, "2"), rep(html, "3"), rep(text, "4")}
        << ItemData{rep(html, "3"), rep(text, "4")};
    QTest::newRow("each once, as given") << ItemData{rep(html, "h"), rep(text, "t")}
                                         << ItemData{rep(html, "h"), rep(text, "t")};
}

// The representations are a map: a type given twice is held once, with what it
// was given last, so the entry is one the store can read back.
void TestClipboardItem::typeListedTwiceHoldsTheLast()
{
    QFETCH(ItemData, given);
    QFETCH(ItemData, held);

    const auto item = makeItem(given);
    QCOMPARE(item->data(), held);
    // The digest must be that of the collapsed data, so the duplicate entries never reach hashing.
    QCOMPARE(item->hashedData(), ClipboardItem::computeHashedData(held));
    QVERIFY(*item == *makeItem(held));
}

// Runs the merge once keeping the item's own representations and once taking the stored entry's.
void TestClipboardItem::updateFromStoredEntry_data()
{
    QTest::addColumn<bool>("includeData");
    QTest::newRow("keep own data") << false;
    QTest::newRow("take stored data") << true;
}

// Expected outcome of the merge: data and digest switch to the stored ones only when includeData
// is true, paste counts add, source identifier and URL come from the stored entry, and the item
// keeps its own id and creation date.
void TestClipboardItem::updateFromStoredEntry()
{
    QFETCH(bool, includeData);

    // The stored entry's digest is taken as stored, not recomputed.
    ClipboardItem::Stored stored;
    stored.id = QUuid::createUuid();
    stored.data = {rep(PasteboardType::utf8PlainText, "old")};
    stored.hashedData = QStringLiteral("00000000000000000000000000000001");
    stored.sourceAppBundleIdentifier = std::nullopt;
    stored.sourceAppBundleURL = std::nullopt;
    stored.creationDate = QDateTime(QDate(2020, 2, 2), QTime(2, 2), QTimeZone::utc());
    stored.timesPasted = 3;
    const ClipboardItemPtr other = ClipboardItem::fromStored(stored, 12);

    const QDateTime now = QDateTime(QDate(2024, 5, 5), QTime(5, 5), QTimeZone::utc());
    const ItemData ownData{rep(PasteboardType::utf8PlainText, "new"), rep(PasteboardType::html, "<i>new</i>")};
    auto item = makeItem(ownData, QStringLiteral("org.gnome.TextEditor"),
                         QUrl(QStringLiteral("file:///usr/share/applications/org.gnome.TextEditor.desktop")), now);
    // 2 here plus the stored 3 gives the 5 expected after update().
    item->setTimesPasted(2);
    const QUuid ownId = item->id();
    const QString ownHash = item->hashedData();

    item->update(*other, includeData);

    QCOMPARE(item->data(), includeData ? stored.data : ownData);
    QCOMPARE(item->hashedData(), includeData ? stored.hashedData : ownHash);
    QCOMPARE(item->timesPasted(), 5);
    // The stored entry's source is taken even when it has none.
    QCOMPARE(item->sourceAppBundleIdentifier(), std::nullopt);
    QCOMPARE(item->sourceAppBundleURL(), std::nullopt);
    QCOMPARE(item->id(), ownId);
    QCOMPARE(item->creationDate(), now);
}

// The marker's bytes yield a value only as a plain decimal qint64: one optional leading + or -,
// leading zeros allowed, and the full range from min to max. Whitespace, a hex prefix, trailing
// letters, a second sign, overflow by one at either end, invalid UTF-8, non-ASCII digits, an
// embedded NUL, empty bytes, missing bytes and a missing marker all give no value.
void TestClipboardItem::modifiedMarkerValue_data()
{
    QTest::addColumn<ItemData>("data");
    QTest::addColumn<bool>("present");
    QTest::addColumn<qint64>("expected");

    const QString type = PasteboardType::modified;
    // Each row pairs the marker with some text, so only the marker's bytes decide the result;
    // rejected rows leave value at 0, which the test never reads.
    auto row = [&](const char *name, const QByteArray &bytes, bool present, qint64 value = 0) {
        QTest::newRow(name) << ItemData{rep(PasteboardType::utf8PlainText, "x"), rep(type, bytes)} << present << value;
    };
    row("plain", "123", true, 123);
    row("negative", "-5", true, -5);
    row("leading plus", "+7", true, 7);
    row("leading zeros", "007", true, 7);
    row("largest", "9223372036854775807", true, std::numeric_limits<qint64>::max());
    row("smallest", "-9223372036854775808", true, std::numeric_limits<qint64>::min());
    row("leading space", " 123", false);
    row("trailing space", "123 ", false);
    row("trailing newline", "123\n", false);
    row("letters after digits", "12a", false);
    row("empty", QByteArray(""), false);
    row("sign only", "+", false);
    row("two signs", "+-5", false);
    row("hexadecimal", "0x10", false);
    row("one past the largest", "9223372036854775808", false);
    row("one past the smallest", "-9223372036854775809", false);
    row("not UTF-8", "\xff" "1", false);
    row("non-ASCII digits", QStringLiteral("\u0661\u0662").toUtf8(), false);
    // Explicit length 3 keeps the NUL between 1 and 2, so parsing that stopped at the NUL would
    // accept 1.
    row("NUL inside", QByteArray("1\0" "2", 3), false);
    QTest::newRow("no bytes") << ItemData{noBytes(type)} << false << qint64(0);
    QTest::newRow("no marker") << ItemData{rep(PasteboardType::utf8PlainText, "123")} << false << qint64(0);
}

void TestClipboardItem::modifiedMarkerValue()
{
    QFETCH(ItemData, data);
    QFETCH(bool, present);
    QFETCH(qint64, expected);

    const std::optional<qint64> value = makeItem(data)->modifiedMarkerValue();
    QCOMPARE(value.has_value(), present);
    // The value is compared only for rows that expect one; rejected rows carry 0 just to fill the
    // column.
    if (present)
        QCOMPARE(*value, expected);
}

// image() prefers PNG over JPEG and TIFF whatever the given order, skipping representations with
// no bytes or that fail to decode; the bytes' own format decides how they decode, so JPEG offered
// as PNG yields the 5x4 JPEG. contentByteCount instead counts the preferred image representation
// that has bytes even if it does not decode, so the broken-PNG row reports 40 bytes while showing
// the JPEG.
void TestClipboardItem::imageAndContentByteCount_data()
{
    QTest::addColumn<ItemData>("data");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QSize>("imageSize"); // invalid: no image
    QTest::addColumn<qint64>("byteCount");

    const QByteArray png = encodedImage("PNG", QSize(3, 2));
    const QByteArray jpeg = encodedImage("JPEG", QSize(5, 4));
    const QByteArray tiff = encodedImage("TIFF", QSize(7, 6));
    const QByteArray text = "some text";
    const QString excel = QStringLiteral("com.microsoft.Excel");

    QTest::newRow("PNG") << ItemData{rep(PasteboardType::png, png)} << QString() << QSize(3, 2) << qint64(png.size());
    QTest::newRow("TIFF") << ItemData{rep(PasteboardType::tiff, tiff)} << QString() << QSize(7, 6)
                          << qint64(tiff.size());
    QTest::newRow("PNG wins over JPEG and TIFF whatever the order")
        << ItemData{rep(PasteboardType::tiff, tiff), rep(PasteboardType::jpeg, jpeg), rep(PasteboardType::png, png)}
        << QString() << QSize(3, 2) << qint64(png.size());
    QTest::newRow("undecodable PNG falls through to JPEG")
        << ItemData{rep(PasteboardType::png, brokenImage), rep(PasteboardType::jpeg, jpeg)} << QString() << QSize(5, 4)
        << qint64(brokenImage.size());
    QTest::newRow("undecodable TIFF does not hide a PNG")
        << ItemData{rep(PasteboardType::tiff, brokenImage), rep(PasteboardType::png, png)} << QString() << QSize(3, 2)
        << qint64(png.size());
    // The bytes decide what they are, as a label offered by another program may be wrong.
    QTest::newRow("JPEG bytes offered as PNG") << ItemData{rep(PasteboardType::png, jpeg)} << QString() << QSize(5, 4)
                                               << qint64(jpeg.size());
    QTest::newRow("PNG without bytes, JPEG") << ItemData{noBytes(PasteboardType::png), rep(PasteboardType::jpeg, jpeg)}
                                             << QString() << QSize(5, 4) << qint64(jpeg.size());
    QTest::newRow("only undecodable images") << ItemData{rep(PasteboardType::png, brokenImage),
                                                         rep(PasteboardType::tiff, QByteArray("II*\0garbage", 11))}
                                             << QString() << QSize() << qint64(brokenImage.size());
    // With this source, a string representation suppresses the image although the PNG bytes are
    // still counted; the next row shows the same PNG decodes when no string is given.
    QTest::newRow("Excel text with a PNG")
        << ItemData{rep(PasteboardType::string, text), rep(PasteboardType::png, png)} << excel << QSize()
        << qint64(png.size());
    QTest::newRow("Excel PNG without text") << ItemData{rep(PasteboardType::png, png)} << excel << QSize(3, 2)
                                            << qint64(png.size());
    // With no image or text type present the count is 0; HTML bytes are not counted.
    QTest::newRow("HTML only") << ItemData{rep(PasteboardType::html, "<p>x</p>")} << QString() << QSize() << qint64(0);
    QTest::newRow("file URL before text")
        << ItemData{rep(PasteboardType::string, text), rep(PasteboardType::fileURL, "file:///tmp/a")} << QString()
        << QSize() << qint64(13);
    // Likewise UTF-16 text wins over UTF-8: its 4 bytes are counted rather than 9.
    QTest::newRow("UTF-16 text before UTF-8 text")
        << ItemData{rep(PasteboardType::utf8PlainText, text), rep(PasteboardType::utf16ExternalPlainText, QByteArray("\xff\xfe" "a\0", 4))}
        << QString() << QSize() << qint64(4);
    QTest::newRow("text listed without bytes") << ItemData{noBytes(PasteboardType::string)} << QString() << QSize()
                                               << qint64(0);
}

void TestClipboardItem::imageAndContentByteCount()
{
    QFETCH(ItemData, data);
    QFETCH(QString, source);
    QFETCH(QSize, imageSize);
    QFETCH(qint64, byteCount);

    // A null source in the row means no source at all, not an empty identifier.
    const auto item = makeItem(data, source.isNull() ? std::nullopt : std::optional<QString>(source));
    const std::optional<QImage> image = item->image();
    QCOMPARE(image.has_value(), imageSize.isValid());
    if (image)
        QCOMPARE(image->size(), imageSize);
    QCOMPARE(item->contentByteCount(), byteCount);
}

// Builds main() on a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestClipboardItem)
#include "tst_clipboarditem.moc"
