/*
 * Tests ClipboardItemViewModel, which turns a stored clipboard item's representations into what a
 * history row shows and performs the paste. What a row shows covers text, subtitle, preview image,
 * average colour, source app name and snipwise results. Fixture wires the model to fakes: a
 * clipboard and a store context that log into one call list, a workspace that knows two desktop
 * entries and counts lookups, and a detector that records its input. Helpers build image bytes,
 * including a PNG whose header declares a size too large to decode. ImageColorLoader is tested
 * too, working out colours on a worker.
 */
#include "core/clipboardmanaging.h"
#include "vocabulary/pasteboardtype.h"
#include "core/settings.h"
#include "core/systemappbridge.h"
#include "history/clipboarditemviewmodel.h"
#include "history/imagecolorloader.h"
#include "platform/memory/memorymodelcontext.h"
#include "platform/inprocess/memorypasteboard.h"
#include "platform/memory/memorysettingsbackend.h"
#include "platform/workspace.h"
#include "preview/snipwise/snipwisemanager.h"
#include "support/linecapture.h"

#include <QBuffer>
#include <QLocale>
#include <QPainter>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

namespace {

// Stands in for the system clipboard: it logs copy and paste into calls instead of acting, keeps
// the copied item and serves an in-memory pasteboard.
class FakeClipboard : public ClipboardManaging
{
public:
    void copyToPasteboard(const ClipboardItemPtr &item, bool plain) override
    {
        calls << QStringLiteral("copy plain=%1").arg(plain);
        copied = item;
    }
    void paste() override { calls << QStringLiteral("paste"); }
    Pasteboard &pasteboard() override { return board; }

    QStringList calls;
    ClipboardItemPtr copied;
    MemoryPasteboard board;
};

// Records what reached the store; the paste count must be written after the paste.
class RecordingContext : public MemoryModelContext
{
public:
    explicit RecordingContext(FakeClipboard &clipboard) : m_clipboard(clipboard) {}
    // Writes into the clipboard's call list, so one list shows the order of copy, paste and store
    // update, and records timesPasted as it is when the write begins.
    Status update(const ClipboardItemPtr &item) override
    {
        m_clipboard.calls << QStringLiteral("update timesPasted=%1").arg(item->timesPasted());
        return MemoryModelContext::update(item);
    }

private:
    FakeClipboard &m_clipboard;
};

// No frontmost app and no icons. bundleAt knows two entries: the Kate entry with a name, and a
// nameless entry whose name is std::nullopt. Any other URL has no bundle.
class FakeWorkspace : public Workspace
{
public:
    FrontmostApplication frontmostApplication() override { return {}; }
    std::optional<ApplicationBundle> bundleAt(const QUrl &url) override
    {
        // Counted before the URL is checked, so misses count as lookups too.
        ++lookups;
        if (url == QUrl("file:///usr/share/applications/org.kde.kate.desktop"))
            return ApplicationBundle{"org.kde.kate", QStringLiteral("Kate"), "kate"};
        if (url == QUrl("file:///usr/share/applications/nameless.desktop"))
            return ApplicationBundle{"nameless", std::nullopt, {}};
        return std::nullopt;
    }
    std::optional<QUrl> urlForApplication(const QString &) override { return std::nullopt; }
    bool openUrl(const QUrl &) override { return false; }
    QIcon iconForFile(const QString &) override { return {}; }

    int lookups = 0;
};

// Finds texts that are "#rgb" colours and remembers what it was shown.
class RecordingDetector : public SnipwiseDetectable
{
public:
    explicit RecordingDetector(QStringList &seen) : m_seen(seen) {}
    std::optional<SnipwiseDetectionResult> detect(const QString &text) const override
    {
        // detect is const yet can record, because the list is held by reference and not owned.
        // Only the exact text "#f00" matches.
        m_seen << text;
        if (text == u"#f00")
            return ColorResult{};
        return std::nullopt;
    }

private:
    QStringList &m_seen;
};

class Fixture
{
public:
    // Members are built in declaration order, not list order: clipboard before context, backend
    // and bridge before settings, and detected before snipwise, whose detector keeps a reference
    // to it. Reordering the declarations would hand these constructors unbuilt objects.
    Fixture()
        : context(clipboard), bridge(workspace), settings(backend, bridge), snipwise(detectors(detected)),
          services{clipboard, snipwise, settings, context, workspace}
    {
    }

    // Creates a fresh item dated now in UTC and adds it to the context. It then wraps the item in
    // a view model that shares the fixture's services; bundleId and bundleUrl default to none.
    std::shared_ptr<ClipboardItemViewModel> make(const ItemData &data, std::optional<QString> bundleId = {},
                                                 std::optional<QUrl> bundleUrl = {})
    {
        auto item = std::make_shared<ClipboardItem>(data, bundleId, bundleUrl, QDateTime::currentDateTimeUtc());
        context.insert(item);
        return std::make_shared<ClipboardItemViewModel>(item, services);
    }

    FakeClipboard clipboard;
    RecordingContext context;
    FakeWorkspace workspace;
    MemorySettingsBackend backend;
    SystemAppBridge bridge;
    Settings settings;
    QStringList detected;
    SnipwiseManager snipwise;
    ClipboardItemViewModel::Services services;

private:
    // The manager gets exactly one detector, the recording one, so fixture.detected lists every
    // text the model sent for detection.
    static std::vector<std::unique_ptr<SnipwiseDetectable>> detectors(QStringList &seen)
    {
        std::vector<std::unique_ptr<SnipwiseDetectable>> list;
        list.push_back(std::make_unique<RecordingDetector>(seen));
        return list;
    }
};

Representation rep(const QString &type, const QByteArray &bytes)
{
    return {type, bytes};
}

// Serialises the image in memory in the given format, such as PNG or JPEG, so it can be stored as
// representation bytes.
QByteArray encode(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Non-premultiplied ARGB32, so a partly transparent fill keeps its full colour values in the
// stored pixels.
QImage filled(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Bitwise reflected CRC-32: it starts from all ones and is inverted at the end, which is the
// checksum every PNG chunk carries.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= quint8(c);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied only on a set bit.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header names a size beyond the decoder's allocation limit; it has no pixels.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    // Each chunk is a big-endian length, then the type and data, then a CRC over type and data
    // together. IHDR's data is width, height and five more bytes, 13 in all.
    QByteArray ihdr("IHDR");
    char field[4];
    qToBigEndian(width, field);
    ihdr.append(field, 4);
    qToBigEndian(height, field);
    ihdr.append(field, 4);
    ihdr.append("\x08\x06\x00\x00\x00", 5); // 8 bit RGBA, no interlace
    // The fixed signature that begins every PNG file.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    qToBigEndian(quint32(13), field);
    png.append(field, 4);
    png.append(ihdr);
    qToBigEndian(crc32(ihdr), field);
    png.append(field, 4);
    // The header is read up to the first data chunk, which is never decoded here.
    const QByteArray idat("IDAT\x78\x9c", 6);
    // The length 2 covers only the two bytes that follow the IDAT type.
    qToBigEndian(quint32(2), field);
    png.append(field, 4);
    png.append(idat);
    qToBigEndian(crc32(idat), field);
    png.append(field, 4);
    const QByteArray iend("IEND");
    // IEND has no data, so its length is 0 and its CRC covers the type alone.
    qToBigEndian(quint32(0), field);
    png.append(field, 4);
    png.append(iend);
    qToBigEndian(crc32(iend), field);
    png.append(field, 4);
    return png;
}

// The separator between a subtitle's size and its second part: a bullet with a space on each side.
const QString sep = QStringLiteral(" \u2022 ");

} // namespace

class TestClipboardItemViewModel : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the locale to US English, so numbers format as "1,920" and "1.2 MB" whatever the
    // machine's locale is.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // A file URL is preferred to the string: its first line that is not a "#" comment is taken and
    // its escapes are decoded as UTF-8. Escapes that are not UTF-8 still count as a file URL, with
    // empty text. A malformed escape, or a file URL type with no bytes, falls back to the string.
    // Strings lose only outer white space, and bad or cut-short UTF-8 gives empty text.
    void text_data()
    {
        QTest::addColumn<ItemData>("data");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isFileURL");

        const QString fileURL = PasteboardType::fileURL;
        const QString string = PasteboardType::string;
        QTest::newRow("file URL wins over the string, escapes decoded")
            << ItemData{rep(string, "other"), rep(fileURL, "file:///home/u/My%20File.txt\r\n")}
            << "file:///home/u/My File.txt" << true;
        QTest::newRow("first file of a list, after a comment")
            << ItemData{rep(fileURL, "# copied\r\nfile:///tmp/a%C3%A9.txt\r\nfile:///tmp/b.txt\r\n")}
            << QStringLiteral("file:///tmp/aé.txt") << true;
        QTest::newRow("escape that is no UTF-8") << ItemData{rep(fileURL, "file:///tmp/a%FFb\r\n")} << "" << true;
        QTest::newRow("broken escape: no URL, the string instead")
            << ItemData{rep(fileURL, "file:///tmp/a%ZZb"), rep(string, "fallback")} << "fallback" << false;
        QTest::newRow("broken escape and no string") << ItemData{rep(fileURL, "file:///tmp/a%ZZb")} << "" << false;
        QTest::newRow("file URL type without bytes")
            << ItemData{Representation{fileURL, std::nullopt}, rep(string, "text")} << "text" << false;
        QTest::newRow("string trimmed") << ItemData{rep(string, "  hello\n")} << "hello" << false;
        QTest::newRow("inner white space kept") << ItemData{rep(string, "\t a  b \r\n")} << "a  b" << false;
        QTest::newRow("invalid UTF-8") << ItemData{rep(string, "ab\xff\xfe")} << "" << false;
        QTest::newRow("truncated UTF-8") << ItemData{rep(string, "caf\xc3")} << "" << false;
        QTest::newRow("neither") << ItemData{rep(PasteboardType::html, "<b>x</b>")} << "" << false;
    }

    void text()
    {
        QFETCH(ItemData, data);
        QFETCH(QString, text);
        QFETCH(bool, isFileURL);
        Fixture fixture;
        const auto model = fixture.make(data);
        QCOMPARE(model->text(), text);
        QCOMPARE(model->isFileURL(), isFileURL);
        // The recognisers run over that text at the first ask, once: a start
        // that loads every entry does not run them over all.
        QVERIFY(fixture.detected.isEmpty());
        (void)model->snipwiseResults();
        (void)model->snipwiseResults();
        QCOMPARE(fixture.detected, QStringList{text});
    }

    // A subtitle is the size, the separator, then a line count for text or width×height for
    // images. "a\n\nb" has 3 lines, CR LF is one break, CR alone is a break, and U+2028 is a break
    // worth 3 bytes (3 + 3 + 3 = 9). Sizes use SI units: 1000 bytes is "1 kB", 1234567 is "1.2
    // MB", and one byte is singular.
    void subtitle_data()
    {
        QTest::addColumn<ItemData>("data");
        QTest::addColumn<QString>("bundleId");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("isImage");

        const QString string = PasteboardType::string;
        QTest::newRow("nothing") << ItemData{rep(PasteboardType::html, "")} << "" << "Zero bytes" + sep + "0 lines"
                                 << false;
        QTest::newRow("empty line between") << ItemData{rep(string, "a\n\nb")} << "" << "4 bytes" + sep + "3 lines"
                                            << false;
        QTest::newRow("CR LF is one break") << ItemData{rep(string, "a\r\nb")} << "" << "4 bytes" + sep + "2 lines"
                                            << false;
        QTest::newRow("CR alone") << ItemData{rep(string, "a\rb\rc")} << "" << "5 bytes" + sep + "3 lines" << false;
        QTest::newRow("line separator") << ItemData{rep(string, "one\xe2\x80\xa8two")} << ""
                                        << "9 bytes" + sep + "2 lines" << false;
        QTest::newRow("one byte") << ItemData{rep(string, "x")} << "" << "1 byte" + sep + "1 line" << false;
        QTest::newRow("kilobyte") << ItemData{rep(string, QByteArray(1000, 'a'))} << ""
                                  << "1 kB" + sep + "1 line" << false;
        QTest::newRow("megabytes") << ItemData{rep(string, QByteArray(1234567, 'a'))} << ""
                                   << "1.2 MB" + sep + "1 line" << false;

        const QByteArray png = encode(filled(1920, 1080, Qt::green));
        QTest::newRow("image") << ItemData{rep(PasteboardType::png, png)} << ""
                               << QLocale().formattedDataSize(png.size(), 0, QLocale::DataSizeSIFormat) + sep
                                      + QStringLiteral("1,920×1,080")
                               << true;
        // The size comes from the header: an image too large to decode still shows it.
        const QByteArray huge = pngHeaderOnly(8200, 4096);
        // The header-only PNG is under 1000 bytes, so its size prints in plain bytes.
        QTest::newRow("image above the decoding limit")
            << ItemData{rep(PasteboardType::png, huge)} << "" << QStringLiteral("%1 bytes").arg(huge.size()) + sep
                   + QStringLiteral("8,200×4,096")
            << true;
        // Its size is still that of the image representation, which comes first.
        const QByteArray small = encode(filled(4, 4, Qt::red));
        // The bundle id names a spreadsheet source. Despite the image, isImage stays false and
        // "a\tb\nc\td" counts as 2 lines.
        QTest::newRow("spreadsheet text with an image")
            << ItemData{rep(string, "a\tb\nc\td"), rep(PasteboardType::png, small)} << "com.microsoft.Excel"
            << QStringLiteral("%1 bytes").arg(small.size()) + sep + "2 lines" << false;
        // A TIFF type counts as an image even when its bytes do not decode; the subtitle then
        // shows "0 lines" after the 10-byte size.
        QTest::newRow("undecodable image") << ItemData{rep(PasteboardType::tiff, "not a tiff")} << ""
                                           << "10 bytes" + sep + "0 lines" << true;
    }

    void subtitle()
    {
        QFETCH(ItemData, data);
        QFETCH(QString, bundleId);
        QFETCH(QString, subtitle);
        QFETCH(bool, isImage);
        Fixture fixture;
        const auto model = fixture.make(data, bundleId.isEmpty() ? std::nullopt : std::optional<QString>(bundleId));
        QCOMPARE(model->subtitle(), subtitle);
        QCOMPARE(model->isImage(), isImage);
    }

    // The box is 332×445, and the image is scaled to fit it with its aspect kept, scaling small
    // images up. 664×445 halves to 332×222.5, and 200×890 halves to 100×445. Pixels keep the
    // source size up to twice the box, so 2000×1000 is stored at 664×332 and shown at 332×166.
    void imageFit_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSizeF>("fitted");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("small, scaled up") << QSize(100, 100) << QSizeF(332, 332) << QSize(100, 100);
        QTest::newRow("wide") << QSize(664, 445) << QSizeF(332, 222.5) << QSize(664, 445);
        QTest::newRow("tall") << QSize(200, 890) << QSizeF(100, 445) << QSize(200, 890);
        QTest::newRow("large, kept at twice the box") << QSize(2000, 1000) << QSizeF(332, 166) << QSize(664, 332);
    }

    void imageFit()
    {
        QFETCH(QSize, source);
        QFETCH(QSizeF, fitted);
        QFETCH(QSize, pixels);
        Fixture fixture;
        const auto model = fixture.make({rep(PasteboardType::png, encode(filled(source.width(), source.height(),
                                                                                  Qt::blue)))});
        const auto image = model->image();
        QVERIFY(image);
        QCOMPARE(image->size, fitted);
        QCOMPARE(image->pixels.size(), pixels);
    }

    void noImage()
    {
        // A source with zero width or height has no fitted size at all.
        QCOMPARE(ClipboardItemViewModel::resizedToFit(QSizeF(0, 10), QSizeF(332, 445)), std::nullopt);
        QCOMPARE(ClipboardItemViewModel::resizedToFit(QSizeF(10, 0), QSizeF(332, 445)), std::nullopt);
        Fixture fixture;
        // Plain text, undecodable bytes and a PNG too large to decode all give neither an image
        // nor a colour.
        for (const ItemData &data : {ItemData{rep(PasteboardType::string, "text")},
                                     ItemData{rep(PasteboardType::png, "broken")},
                                     ItemData{rep(PasteboardType::png, pngHeaderOnly(8200, 4096))}}) {
            const auto model = fixture.make(data);
            QVERIFY(!model->image());
            QVERIFY(!model->imageColor());
        }
    }

    // The colour is the mean of the premultiplied pixels with alpha set to 1. Fully transparent
    // pixels count as black, red and blue halves average to (0.5, 0, 0.5), and white at alpha 128
    // becomes 128/255 grey.
    void imageColor_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QColor>("color");
        QTest::newRow("opaque red") << filled(50, 30, Qt::red) << QColor::fromRgbF(1, 0, 0, 1);
        QTest::newRow("transparent") << filled(50, 30, Qt::transparent) << QColor::fromRgbF(0, 0, 0, 1);
        QImage halves = filled(40, 40, Qt::red);
        QPainter(&halves).fillRect(20, 0, 20, 40, Qt::blue);
        QTest::newRow("red and blue halves") << halves << QColor::fromRgbF(0.5, 0, 0.5, 1);
        // Premultiplied: half-transparent white counts as mid grey.
        QTest::newRow("half-transparent white") << filled(10, 10, QColor(255, 255, 255, 128))
                                                << QColor::fromRgbF(128 / 255.0, 128 / 255.0, 128 / 255.0, 1);
    }

    void imageColor()
    {
        QFETCH(QImage, image);
        QFETCH(QColor, color);
        Fixture fixture;
        const auto model = fixture.make({rep(PasteboardType::png, encode(image))});
        const std::optional<QColor> average = model->imageColor();
        QVERIFY(average);
        QVERIFY2(qAbs(average->redF() - color.redF()) < 0.01, qPrintable(average->name()));
        QVERIFY2(qAbs(average->greenF() - color.greenF()) < 0.01, qPrintable(average->name()));
        QVERIFY2(qAbs(average->blueF() - color.blueF()) < 0.01, qPrintable(average->name()));
        // Alpha is compared exactly, not within a tolerance: the average is made opaque.
        QCOMPARE(average->alphaF(), 1.0f);
    }

    // Only the colour stays: the pixels are made again for whoever asks for the image.
    void imageColorKeepsNoPixels()
    {
        Fixture fixture;
        const auto model = fixture.make({rep(PasteboardType::png, encode(filled(800, 600, Qt::green)))});
        // knownImageColor reports only a colour already worked out, so it stays empty until
        // imageColor runs.
        QVERIFY(!model->knownImageColor());
        QVERIFY(model->imageColor());
        QVERIFY(model->knownImageColor());
        const auto first = model->image();
        const auto second = model->image();
        QVERIFY(first && second);
        // Different cache keys show that each image() call decoded new pixels instead of returning
        // kept ones.
        QVERIFY(first->pixels.cacheKey() != second->pixels.cacheKey());
    }

    // A large JPEG is read at the preview's size; the colour is the same as from the full picture.
    void largeJpegReadsScaled()
    {
        QImage photo(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&photo);
        painter.fillRect(0, 0, 2000, 3000, QColor(200, 40, 40));
        painter.fillRect(2000, 0, 2000, 3000, QColor(40, 40, 200));
        painter.end();
        const ItemData data{rep(PasteboardType::jpeg, encode(photo, "JPEG"))};
        // 4000×3000 fits the 332×445 box at a scale of 332/4000, giving 332×249, stored at twice
        // that, 664×498.
        const auto preview = ClipboardItemViewModel::previewImageOf(data);
        QVERIFY(preview);
        QCOMPARE(preview->size, QSizeF(332, 249));
        QCOMPARE(preview->pixels.size(), QSize(664, 498));
        const std::optional<QColor> color = ClipboardItemViewModel::averageColorOf(preview->pixels);
        QVERIFY(color);
        // The halves count equally: (200 + 40) / 2 / 255 ≈ 0.47 for both red and blue.
        QVERIFY2(qAbs(color->redF() - 0.47) < 0.02, qPrintable(color->name()));
        QVERIFY2(qAbs(color->blueF() - 0.47) < 0.02, qPrintable(color->name()));
    }

    // The row's colour is made by a worker: asking returns at once, the colour comes later.
    void colourIsMadeOffTheMainThread()
    {
        Fixture fixture;
        const auto image = fixture.make({rep(PasteboardType::png, encode(filled(50, 30, Qt::red)))});
        const auto text = fixture.make({rep(PasteboardType::string, "plain words")});
        auto gone = fixture.make({rep(PasteboardType::png, encode(filled(50, 30, Qt::blue)))});
        // colorReady carries the entry's id as its first argument, which is how answers are
        // matched to entries below.
        ImageColorLoader loader;
        QSignalSpy ready(&loader, &ImageColorLoader::colorReady);
        loader.request(image);
        // A second request for the same entry must not produce a second answer.
        loader.request(image); // once per entry
        loader.request(text);
        loader.request(gone);
        QVERIFY(!image->knownImageColor());
        // knownImageColor is an outer optional, set once the answer is known, around an inner
        // optional that is empty when there is no colour. Text is known at once to have none.
        QVERIFY(text->knownImageColor() && !*text->knownImageColor()); // known: no image, no colour
        const QUuid goneId = gone->id();
        // A worker done before its answer was awaited answers at once, within request().
        const qsizetype answeredBefore = ready.size();
        // Dropping the last strong reference models the entry leaving the history while its work
        // is queued or running.
        gone.reset(); // the entry leaves the history while its colour is being made
        QVERIFY(loader.waitForIdle(10000));
        QList<QUuid> answered;
        for (const QList<QVariant> &arguments : std::as_const(ready))
            answered << arguments.at(0).toUuid();
        // The expected answers are exactly one for the image, none for the text, and any for gone
        // only from before its release; so the total is one plus gone's count.
        QCOMPARE(answered.count(image->id()), 1);
        QVERIFY(!answered.mid(answeredBefore).contains(goneId)); // never once it left
        QCOMPARE(answered.size(), 1 + answered.count(goneId)); // nothing for the text
        QVERIFY(image->knownImageColor() && *image->knownImageColor());
        QCOMPARE((*image->knownImageColor())->rgb(), QColor(Qt::red).rgb());
    }

    // Images and file URLs paste with formatting (plain false) in every combination. For text,
    // plain is true exactly when one of the setting and Option is on, like an exclusive or.
    void paste_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("alwaysPlain");
        QTest::addColumn<bool>("option");
        QTest::addColumn<bool>("plain");
        for (const char *kind : {"image", "file URL"}) {
            for (bool setting : {false, true}) {
                for (bool option : {false, true})
                    QTest::addRow("%s, setting %d, option %d", kind, setting, option)
                        << kind << setting << option << false;
            }
        }
        QTest::newRow("text, setting off, option off") << "text" << false << false << false;
        QTest::newRow("text, setting off, option on") << "text" << false << true << true;
        QTest::newRow("text, setting on, option off") << "text" << true << false << true;
        QTest::newRow("text, setting on, option on") << "text" << true << true << false;
    }

    void paste()
    {
        QFETCH(QString, kind);
        QFETCH(bool, alwaysPlain);
        QFETCH(bool, option);
        QFETCH(bool, plain);
        Fixture fixture;
        ItemData data{rep(PasteboardType::string, "text"), rep(PasteboardType::html, "<b>text</b>")};
        if (kind == u"image")
            data.append(rep(PasteboardType::png, encode(filled(2, 2, Qt::red))));
        else if (kind == u"file URL")
            data.append(rep(PasteboardType::fileURL, "file:///tmp/x.txt"));
        const auto model = fixture.make(data);
        // Starting from 4 shows that the paste raises the count by exactly one, to 5.
        model->item()->setTimesPasted(4);

        // The setting is read at paste time.
        fixture.settings.set(SettingsKeys::alwaysPasteWithoutFormatting, alwaysPlain);
        model->paste(option);
        // The order is checked: copy, then paste, then the store update with the count already
        // raised.
        QCOMPARE(fixture.clipboard.calls,
                 (QStringList{QStringLiteral("copy plain=%1").arg(plain), "paste", "update timesPasted=5"}));
        QCOMPARE(fixture.clipboard.copied, model->item());
        QCOMPARE(model->item()->timesPasted(), 5);
    }

    // A paste count that cannot be saved is reported; the paste itself happened.
    void pasteCountNotSaved()
    {
        Fixture fixture;
        const auto model = fixture.make({rep(PasteboardType::string, "text")});
        // The hook fails only the update operation, with "disk full"; for every other operation it
        // returns an empty QString.
        fixture.context.setFailureHook([](const QString &operation) {
            return operation == u"update" ? QStringLiteral("disk full") : QString();
        });
        LineCapture lines;
        model->paste(false);
        // The in-memory count rises to 1 even though saving it failed, and the paste still went
        // through.
        QCOMPARE(model->item()->timesPasted(), 1);
        QVERIFY(fixture.clipboard.calls.contains("paste"));
        QCOMPARE(lines.linesStartingWith("ClipboardItemViewModel: could not save the paste count: "),
                 QStringList{"ClipboardItemViewModel: could not save the paste count: disk full"});
    }

    // The name comes from the bundle at bundleUrl: the known entry gives "Kate", while no entry,
    // an entry without a name, or no URL at all give none.
    void sourceAppName_data()
    {
        QTest::addColumn<QUrl>("bundleUrl");
        QTest::addColumn<QString>("name"); // "" for none
        QTest::newRow("known application") << QUrl("file:///usr/share/applications/org.kde.kate.desktop") << "Kate";
        QTest::newRow("no application there") << QUrl("file:///usr/share/applications/gone.desktop") << "";
        QTest::newRow("entry without a name") << QUrl("file:///usr/share/applications/nameless.desktop") << "";
        QTest::newRow("no source") << QUrl() << "";
    }

    void sourceAppName()
    {
        QFETCH(QUrl, bundleUrl);
        QFETCH(QString, name);
        Fixture fixture;
        const auto model = fixture.make({rep(PasteboardType::string, "x")}, std::nullopt,
                                        bundleUrl.isEmpty() ? std::nullopt : std::optional<QUrl>(bundleUrl));
        QCOMPARE(model->sourceAppName().value_or(QString()), name);
        // Looked up once, when the model was made, however often it is read.
        model->sourceAppName();
        // One lookup per model that has a URL and none without, even though the name was read
        // twice.
        QCOMPARE(fixture.workspace.lookups, bundleUrl.isEmpty() ? 0 : 1);
    }

    void snipwiseResults()
    {
        Fixture fixture;
        const auto colour = fixture.make({rep(PasteboardType::string, " #f00 ")});
        // " #f00 " reaches the detector as "#f00", so the model trims its text before detection,
        // and the detector reports one ColorResult.
        QCOMPARE(colour->snipwiseResults().size(), size_t(1));
        QVERIFY(std::holds_alternative<ColorResult>(colour->snipwiseResults().front()));
        const auto other = fixture.make({rep(PasteboardType::string, "plain")});
        QVERIFY(other->snipwiseResults().empty());
    }

    // Identity is the view model's own id; its end is announced with that id.
    void identityAndDeinit()
    {
        Fixture fixture;
        auto first = fixture.make({rep(PasteboardType::string, "same")});
        // A second view model wrapping the very same item as first.
        auto second = std::make_shared<ClipboardItemViewModel>(first->item(), fixture.services);
        // Equality goes by the view model's id, so two models of one item differ while a model
        // equals itself.
        QVERIFY(!(*first == *second));
        QVERIFY(*first == *first);
        QVERIFY(first->id() != first->item()->id());

        LineCapture lines;
        const QUuid id = second->id();
        second.reset();
        // Destroying the model logs "deinit" with its id in upper case and without braces.
        QCOMPARE(lines.linesStartingWith("ClipboardItemViewModel: deinit"),
                 QStringList{"ClipboardItemViewModel: deinit " + id.toString(QUuid::WithoutBraces).toUpper()});
    }
};

QTEST_MAIN(TestClipboardItemViewModel)
#include "tst_clipboarditemviewmodel.moc"
