#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QMetaType>
#include <memory>
#include <optional>

// One representation of a copy: a pasteboard type and its bytes, or no bytes
// when the type was listed but could not be read. "No bytes" and "zero bytes" differ.
struct Representation
{
    QString type;
    std::optional<QByteArray> bytes;

    friend bool operator==(const Representation &, const Representation &) = default;
};

size_t qHash(const Representation &r, size_t seed = 0);

using ItemData = QList<Representation>;

// One recorded copy: every representation the pasteboard offered, its digest,
// where it came from, when, and how often it was pasted. Entries are shared
// objects (held by the store, the capture and the history), hence ClipboardItemPtr.
class ClipboardItem
{
public:
    ClipboardItem(ItemData data, std::optional<QString> sourceAppBundleIdentifier,
                  std::optional<QUrl> sourceAppBundleURL, QDateTime creationDate);

    // Materialises a stored entry: nothing is computed, the digest is taken as stored.
    struct Stored
    {
        QUuid id;
        ItemData data;
        QString hashedData;
        std::optional<QString> sourceAppBundleIdentifier;
        std::optional<QUrl> sourceAppBundleURL;
        QDateTime creationDate;
        qint64 timesPasted = 0;
    };
    static std::shared_ptr<ClipboardItem> fromStored(Stored stored, qint64 storeRowId);

    ~ClipboardItem();
    ClipboardItem(const ClipboardItem &) = delete;
    ClipboardItem &operator=(const ClipboardItem &) = delete;

    QUuid id() const { return m_id; }
    const ItemData &data() const { return m_data; }
    const QString &hashedData() const { return m_hashedData; }
    const std::optional<QString> &sourceAppBundleIdentifier() const { return m_sourceAppBundleIdentifier; }
    const std::optional<QUrl> &sourceAppBundleURL() const { return m_sourceAppBundleURL; }
    QDateTime creationDate() const { return m_creationDate; }
    qint64 timesPasted() const { return m_timesPasted; }
    void setTimesPasted(qint64 value) { m_timesPasted = value; }

    // The store's identity of the row, once the entry is stored (0 before).
    qint64 storeRowId() const { return m_storeRowId; }
    void setStoreRowId(qint64 rowId) { m_storeRowId = rowId; }

    // Byte equality of the data maps, independent of key order; nothing else counts.
    bool operator==(const ClipboardItem &other) const;
    size_t hash(size_t seed = 0) const;
    QString description() const;

    std::optional<QByteArray> dataForType(const QString &type) const;
    bool isExcelText() const;
    std::optional<QImage> image() const;
    std::optional<qint64> modifiedMarkerValue() const;
    qint64 contentByteCount() const;

    // The new entry takes over a stored one's paste count and source (and data when asked).
    void update(const ClipboardItem &other, bool includeData);

    static QString computeHashedData(const ItemData &data);

    // Image types in the order the entry's image and size are taken from.
    static const QList<QString> &imageTypeOrder();

private:
    ClipboardItem() = default;

    QUuid m_id;
    ItemData m_data;
    QString m_hashedData;
    std::optional<QString> m_sourceAppBundleIdentifier;
    std::optional<QUrl> m_sourceAppBundleURL;
    QDateTime m_creationDate;
    qint64 m_timesPasted = 0;
    qint64 m_storeRowId = 0;
};

using ClipboardItemPtr = std::shared_ptr<ClipboardItem>;

inline size_t qHash(const ClipboardItem &item, size_t seed = 0) { return item.hash(seed); }

Q_DECLARE_METATYPE(ClipboardItemPtr)
