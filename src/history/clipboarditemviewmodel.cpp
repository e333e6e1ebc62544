#include "history/clipboarditemviewmodel.h"

#include "core/clipboardmanaging.h"
#include "core/settings.h"
#include "platform/modelcontext.h"
#include "platform/workspace.h"
#include "preview/snipwise/snipwisemanager.h"
#include "vocabulary/diagnostics.h"
#include "vocabulary/pasteboardtype.h"
#include "vocabulary/strings.h"

#include <QBuffer>
#include <QImageReader>
#include <QLocale>
#include <QStringDecoder>
#include <QtMath>
#include <algorithm>

namespace {

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decoding that fails on a broken escape or on bytes that are no UTF-8
// (QUrl's own decoding silently puts in replacement characters instead).
std::optional<QString> percentDecoded(const QByteArray &encoded)
{
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded.at(i) != '%') {
            bytes.append(encoded.at(i));
            continue;
        }
        if (i + 2 >= encoded.size())
            return std::nullopt;
        const int high = hexValue(encoded.at(i + 1));
        const int low = hexValue(encoded.at(i + 2));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    return decodeUtf8(bytes);
}

// The first URI of a uri-list (comment lines start with "#", lines end in CRLF).
// Several files travel as one list; the entry stands for the first.
QByteArray firstUri(const QByteArray &uriList)
{
    for (QByteArray line : uriList.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        return line;
    }
    return {};
}

// Image formats by type, in the order the entry's image is taken from.
const char *formatOfImageType(const QString &type)
{
    if (type == PasteboardType::png)
        return "PNG";
    if (type == PasteboardType::jpeg)
        return "JPEG";
    if (type == PasteboardType::tiff)
        return "TIFF";
    return nullptr;
}

} // namespace

ClipboardItemViewModel::ClipboardItemViewModel(ClipboardItemPtr item, const Services &services)
    : m_clipboard(services.clipboard)
    , m_settings(services.settings)
    , m_context(services.context)
    , m_snipwiseManager(services.snipwiseManager)
    , m_id(QUuid::createUuid())
    , m_item(std::move(item))
{
    // The text is read once: rows, the search and the recognisers all use it.
    bool haveText = false;
    if (const std::optional<QByteArray> bytes = m_item->dataForType(PasteboardType::fileURL)) {
        const QByteArray uri = firstUri(*bytes);
        const QUrl url = QUrl::fromEncoded(uri, QUrl::StrictMode);
        if (!uri.isEmpty() && url.isValid()) {
            m_fileURL = url;
            m_text = percentDecoded(uri).value_or(QString());
            haveText = true;
        }
    }
    if (!haveText) {
        if (const std::optional<QByteArray> bytes = m_item->dataForType(PasteboardType::string))
            m_text = decodeUtf8(*bytes).value_or(QString()).trimmed();
    }

    if (const std::optional<QUrl> &bundleURL = m_item->sourceAppBundleURL()) {
        if (const std::optional<ApplicationBundle> bundle = services.workspace.bundleAt(*bundleURL))
            m_sourceAppName = bundle->displayName;
    }
}

ClipboardItemViewModel::~ClipboardItemViewModel()
{
    diagnostics::line(QStringLiteral("ClipboardItemViewModel: deinit ")
                      + m_id.toString(QUuid::WithoutBraces).toUpper());
}

bool ClipboardItemViewModel::isFileURL() const
{
    return m_fileURL.has_value();
}

const std::vector<SnipwiseDetectionResult> &ClipboardItemViewModel::snipwiseResults() const
{
    if (!m_snipwiseResults)
        m_snipwiseResults = m_snipwiseManager.detect(m_text);
    return *m_snipwiseResults;
}

bool ClipboardItemViewModel::isImage() const
{
    if (!m_isImage) {
        bool image = false;
        if (!m_item->isExcelText()) {
            for (const Representation &representation : m_item->data()) {
                if (PasteboardType::imageTypes().contains(representation.type)) {
                    image = true;
                    break;
                }
            }
        }
        m_isImage = image;
    }
    return *m_isImage;
}

std::optional<QSize> ClipboardItemViewModel::imageHeaderSize() const
{
    if (m_item->isExcelText())
        return std::nullopt;
    // The header is enough for the size: no full decode on the main thread, and an
    // image above the decoder's allocation limit still shows its dimensions.
    for (const QString &type : ClipboardItem::imageTypeOrder()) {
        std::optional<QByteArray> bytes = m_item->dataForType(type);
        if (!bytes)
            continue;
        QBuffer buffer(&*bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, formatOfImageType(type));
        const QSize size = reader.size();
        if (size.isValid() && !size.isEmpty())
            return size;
    }
    return std::nullopt;
}

QString ClipboardItemViewModel::subtitle() const
{
    if (!m_subtitle) {
        QString detail;
        if (const std::optional<QSize> size = imageHeaderSize())
            detail = formatImageSize(*size);
        else
            detail = Strings::count("%lld lines", lineCount(m_text));
        m_subtitle = formatByteCount(m_item->contentByteCount()) + QStringLiteral(" \u2022 ") + detail;
    }
    return *m_subtitle;
}

std::optional<ClipboardItemViewModel::Image> ClipboardItemViewModel::image() const
{
    if (m_item->isExcelText())
        return std::nullopt;
    return previewImageOf(m_item->data());
}

std::optional<QColor> ClipboardItemViewModel::imageColor() const
{
    if (!m_imageColor) {
        const std::optional<Image> preview = isImage() ? image() : std::nullopt;
        m_imageColor = preview ? averageColorOf(preview->pixels) : std::nullopt;
    }
    return *m_imageColor;
}

std::optional<ClipboardItemViewModel::Image> ClipboardItemViewModel::previewImageOf(const ItemData &data)
{
    // A fixed order, falling through undecodable bytes: a broken TIFF must not hide a good PNG.
    // The bytes say what they are (no format hint): another program's label may be wrong.
    for (const QString &type : ClipboardItem::imageTypeOrder()) {
        const auto found = std::find_if(data.cbegin(), data.cend(), [&type](const Representation &representation) {
            return representation.type == type && representation.bytes;
        });
        if (found == data.cend())
            continue;
        QByteArray bytes = *found->bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        // A zero-sized image has no place in the box; it is shown as no image.
        const std::optional<QSizeF> fitted = resizedToFit(QSizeF(size), {previewWidth, previewHeight});
        if (!size.isValid() || !fitted)
            continue;
        const QSize most = (*fitted * 2).toSize();
        const bool larger = size.width() > most.width() || size.height() > most.height();
        // libjpeg decodes straight to a fraction of the size: a large photo costs a
        // fraction of the time and memory. Other formats decode whole and are scaled.
        if (larger && reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setScaledSize(size.scaled(most, Qt::KeepAspectRatio));
        QImage pixels = reader.read();
        if (pixels.isNull())
            continue;
        if (pixels.width() > most.width() || pixels.height() > most.height())
            pixels = pixels.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return Image{pixels, *fitted};
    }
    return std::nullopt;
}

std::optional<QColor> ClipboardItemViewModel::averageColorOf(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    // The image squeezed into 20 x 20 (aspect ratio not kept), premultiplied, so
    // transparent parts count as black; the colour is the mean of its 400 pixels.
    const QImage small = image.scaled(20, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (small.width() != 20 || small.height() != 20)
        return std::nullopt;
    qint64 red = 0, green = 0, blue = 0;
    for (int y = 0; y < 20; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(small.constScanLine(y));
        for (int x = 0; x < 20; ++x) {
            red += qRed(line[x]);
            green += qGreen(line[x]);
            blue += qBlue(line[x]);
        }
    }
    return QColor::fromRgbF(float(red / 400.0 / 255.0), float(green / 400.0 / 255.0), float(blue / 400.0 / 255.0),
                            1.0f);
}

void ClipboardItemViewModel::paste(bool optionPressed)
{
    // Images and files only make sense with all their representations. Otherwise
    // holding Option inverts the setting, read now, for this one paste.
    bool plain = false;
    if (!isImage() && !isFileURL())
        plain = m_settings.get(SettingsKeys::alwaysPasteWithoutFormatting) != optionPressed;
    m_clipboard.copyToPasteboard(m_item, plain);
    m_clipboard.paste();

    m_item->setTimesPasted(m_item->timesPasted() + 1);
    if (const Status saved = m_context.update(m_item); !saved)
        diagnostics::line(QStringLiteral("ClipboardItemViewModel: could not save the paste count: ") + saved.error());
}

std::optional<QSizeF> ClipboardItemViewModel::resizedToFit(const QSizeF &size, const QSizeF &box)
{
    if (!(size.width() > 0) || !(size.height() > 0))
        return std::nullopt;
    const qreal rw = box.width() / size.width();
    const qreal rh = box.height() / size.height();
    if (rw < rh)
        return QSizeF(box.width(), size.height() * rw);
    return QSizeF(size.width() * rh, box.height());
}

qint64 ClipboardItemViewModel::lineCount(const QString &text)
{
    qint64 lines = 0;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029) {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            ++lines;
            lineStart = i + 1;
        }
    }
    if (lineStart < text.size())
        ++lines;
    return lines;
}

QString ClipboardItemViewModel::formatByteCount(qint64 bytes)
{
    if (bytes == 0)
        return Strings::text("Zero bytes");
    if (bytes == 1)
        return Strings::text("1 byte");
    // Decimal units; kilobytes whole, megabytes with one decimal, larger with two.
    int precision = 0;
    if (bytes >= 1000LL * 1000 * 1000)
        precision = 2;
    else if (bytes >= 1000LL * 1000)
        precision = 1;
    return QLocale().formattedDataSize(bytes, precision, QLocale::DataSizeSIFormat);
}

QString ClipboardItemViewModel::formatImageSize(const QSize &size)
{
    const QLocale locale;
    return locale.toString(size.width()) + QChar(0x00D7) + locale.toString(size.height());
}

size_t qHash(const ClipboardItemViewModel &viewModel, size_t seed)
{
    return qHashMulti(seed, viewModel.id(), viewModel.text());
}
