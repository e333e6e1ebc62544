/*
 * Models one clipboard entry as a list of typed byte representations plus source and usage
 * metadata. A new item gets a fresh id, de-duplicated representations and an MD5 fingerprint of
 * them; fromStored instead takes every field as saved, fingerprint included, without recomputing
 * anything. Equality and hash ignore order and metadata and compare only types and bytes. The
 * remaining methods read particular types: the first decodable image, a signed integer marker, and
 * the byte size of the main content.
 */
#include "vocabulary/clipboarditem.h"

#include "vocabulary/diagnostics.h"
#include "vocabulary/pasteboardtype.h"

#include <QCryptographicHash>
#include <QHashFunctions>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>

namespace {

// The representations are a map: a type named again replaces what it held, as a
// later assignment to a map's key does (the capture merges pasteboard items so too),
// and keeps its first place. Every entry thus holds each type once and is one the
// store can read back.
ItemData withEachTypeOnce(ItemData data)
{
    // For each type, later duplicates are folded into its first entry and then removed: [A:1, B:2,
    // A:3] becomes [A:3, B:2].
    for (qsizetype i = 0; i < data.size(); ++i) {
        for (qsizetype j = i + 1; j < data.size();) {
            if (data.at(j).type != data.at(i).type) {
                ++j;
                continue;
            }
            data[i].bytes = std::move(data[j].bytes);
            // j is not advanced after a removal, because the next element has shifted into
            // position j.
            data.removeAt(j);
        }
    }
    return data;
}

} // namespace

ClipboardItem::ClipboardItem(ItemData data, std::optional<QString> sourceAppBundleIdentifier,
                             std::optional<QUrl> sourceAppBundleURL, QDateTime creationDate)
    : m_id(QUuid::createUuid())
    , m_data(withEachTypeOnce(std::move(data)))
    , m_hashedData(computeHashedData(m_data))
    , m_sourceAppBundleIdentifier(std::move(sourceAppBundleIdentifier))
    , m_sourceAppBundleURL(std::move(sourceAppBundleURL))
    , m_creationDate(std::move(creationDate))
{
}

std::shared_ptr<ClipboardItem> ClipboardItem::fromStored(Stored stored, qint64 storeRowId)
{
    // Built empty and filled field by field, so the stored id and fingerprint are kept rather than
    // generated again.
    std::shared_ptr<ClipboardItem> item(new ClipboardItem);
    item->m_id = stored.id;
    item->m_data = std::move(stored.data);
    item->m_hashedData = std::move(stored.hashedData);
    item->m_sourceAppBundleIdentifier = std::move(stored.sourceAppBundleIdentifier);
    item->m_sourceAppBundleURL = std::move(stored.sourceAppBundleURL);
    item->m_creationDate = std::move(stored.creationDate);
    item->m_timesPasted = stored.timesPasted;
    item->m_storeRowId = storeRowId;
    return item;
}

ClipboardItem::~ClipboardItem()
{
    diagnostics::line(QStringLiteral("ClipboardItem: deinit ") + description());
}

bool ClipboardItem::operator==(const ClipboardItem &other) const
{
    // Requires equal counts and every own type to be found in the other with equal bytes; position
    // does not matter. Comparing the optionals keeps absent bytes distinct from empty ones.
    if (m_data.size() != other.m_data.size())
        return false;
    for (const Representation &mine : m_data) {
        const auto theirs = std::find_if(other.m_data.cbegin(), other.m_data.cend(),
                                         [&](const Representation &r) { return r.type == mine.type; });
        if (theirs == other.m_data.cend() || theirs->bytes != mine.bytes)
            return false;
    }
    return true;
}

size_t ClipboardItem::hash(size_t seed) const
{
    // Order-independent over (type, bytes); "no bytes" and "zero bytes" hash alike, which equality allows.
    return qHashRangeCommutative(m_data.cbegin(), m_data.cend(), seed);
}

size_t qHash(const Representation &r, size_t seed)
{
    return qHashMulti(seed, r.type, r.bytes.value_or(QByteArray()));
}

QString ClipboardItem::description() const
{
    return QStringLiteral("ClipboardItem: ")
        + (m_storeRowId > 0 ? QString::number(m_storeRowId) : QStringLiteral("unsaved"));
}

std::optional<QByteArray> ClipboardItem::dataForType(const QString &type) const
{
    for (const Representation &r : m_data) {
        if (r.type == type)
            return r.bytes;
    }
    return std::nullopt;
}

bool ClipboardItem::isExcelText() const
{
    // Needs both the source identifier and a string representation; when this holds, image()
    // reports no image.
    return m_sourceAppBundleIdentifier == QStringLiteral("com.microsoft.Excel")
        && dataForType(PasteboardType::string).has_value();
}

const QList<QString> &ClipboardItem::imageTypeOrder()
{
    static const QList<QString> order{PasteboardType::png, PasteboardType::jpeg, PasteboardType::tiff};
    return order;
}

std::optional<QImage> ClipboardItem::image() const
{
    if (isExcelText())
        return std::nullopt;
    // A fixed order, falling through undecodable bytes: a broken TIFF must not hide a good PNG.
    // The bytes say what they are (no format hint): another program's label may be wrong.
    for (const QString &type : imageTypeOrder()) {
        const std::optional<QByteArray> bytes = dataForType(type);
        if (!bytes)
            continue;
        QImage decoded;
        // loadFromData without a format argument identifies the format from the bytes themselves.
        if (decoded.loadFromData(*bytes) && !decoded.isNull())
            return decoded;
    }
    return std::nullopt;
}

std::optional<qint64> ClipboardItem::modifiedMarkerValue() const
{
    const std::optional<QByteArray> bytes = dataForType(PasteboardType::modified);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    // Rejects bytes that are not valid UTF-8 before the digit check.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(*bytes);
    if (decoder.hasError() || text.isEmpty())
        return std::nullopt;

    // Whole text, optional sign, decimal digits only; no white space.
    const QByteArray ascii = *bytes;
    // For example, "-42" passes with digits from index 1, while "+" alone or "4 2" yields nothing.
    const qsizetype digitsFrom = (ascii.startsWith('+') || ascii.startsWith('-')) ? 1 : 0;
    if (ascii.size() == digitsFrom)
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < ascii.size(); ++i) {
        if (ascii[i] < '0' || ascii[i] > '9')
            return std::nullopt;
    }
    // from_chars takes "-" but not "+".
    qint64 value = 0;
    // Skips a leading plus sign for from_chars and leaves a minus in place; a value beyond the
    // qint64 range sets an error code, which yields nothing.
    const char *first = ascii.constData() + (ascii.startsWith('+') ? 1 : 0);
    const char *last = ascii.constData() + ascii.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

qint64 ClipboardItem::contentByteCount() const
{
    // Images come first, then the file URL, then the text types: the length of the first type that
    // has bytes wins, and 0 is returned when none has any.
    QList<QString> order = imageTypeOrder();
    order << PasteboardType::fileURL << PasteboardType::utf16ExternalPlainText << PasteboardType::utf8PlainText
          << PasteboardType::string;
    for (const QString &type : order) {
        if (const std::optional<QByteArray> bytes = dataForType(type))
            return bytes->size();
    }
    return 0;
}

void ClipboardItem::update(const ClipboardItem &other, bool includeData)
{
    // Data and fingerprint are copied together so that the fingerprint keeps matching the data.
    if (includeData) {
        m_data = other.m_data;
        m_hashedData = other.m_hashedData;
    }
    // Paste counts add up and the source metadata is replaced, while id, creation date and row id
    // stay as they are.
    m_timesPasted = other.m_timesPasted + m_timesPasted;
    m_sourceAppBundleIdentifier = other.m_sourceAppBundleIdentifier;
    m_sourceAppBundleURL = other.m_sourceAppBundleURL;
}

QString ClipboardItem::computeHashedData(const ItemData &data)
{
    // Sorted by UTF-8 bytes, which is code-point order; no separators.
    QList<std::pair<QByteArray, const Representation *>> keys;
    keys.reserve(data.size());
    for (const Representation &r : data)
        keys.append({r.type.toUtf8(), &r});
    // Sorting by type makes the fingerprint independent of representation order, so [B, A] and [A,
    // B] hash the same.
    std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    QCryptographicHash md5(QCryptographicHash::Md5);
    for (const auto &[name, r] : keys) {
        md5.addData(name);
        // Absent bytes add nothing, so they fingerprint like empty bytes.
        if (r->bytes)
            md5.addData(*r->bytes);
    }
    // Yields 32 lowercase hexadecimal characters.
    return QString::fromLatin1(md5.result().toHex());
}
