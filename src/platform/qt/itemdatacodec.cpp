#include "platform/qt/itemdatacodec.h"

#include <QSet>
#include <QStringDecoder>
#include <QtEndian>


namespace {

constexpr quint8 noBytes = 0;
constexpr quint8 hasBytes = 1;

template <typename T>
void appendBigEndian(QByteArray &out, T value)
{
    char buffer[sizeof(T)];
    qToBigEndian(value, buffer);
    out.append(buffer, sizeof(T));
}

// Reads the blob front to back; every read checks what is left first.
class Reader
{
public:
    explicit Reader(const QByteArray &blob) : m_blob(blob) {}

    qsizetype remaining() const { return m_blob.size() - m_pos; }

    template <typename T>
    bool read(T &value)
    {
        if (remaining() < qsizetype(sizeof(T)))
            return false;
        value = qFromBigEndian<T>(m_blob.constData() + m_pos);
        m_pos += sizeof(T);
        return true;
    }

    bool readBytes(quint64 length, QByteArray &bytes)
    {
        if (length > quint64(remaining()))
            return false;
        bytes = m_blob.sliced(m_pos, qsizetype(length));
        m_pos += qsizetype(length);
        return true;
    }

private:
    const QByteArray &m_blob;
    qsizetype m_pos = 0;
};

} // namespace

// Version 1, all integers unsigned and big-endian:
//
//   u8   version (1)
//   u32  number of representations
//   then per representation, in the entry's order:
//     u32  length of the type name in bytes
//     ...  the type name, UTF-8
//     u8   presence: 0 = listed without bytes, 1 = bytes follow
//     u64  byte count            (only when presence is 1; may be 0)
//     ...  the bytes             (only when presence is 1)
//
// Presence is explicit because SQL and QByteArray both blur "no bytes" and
// "zero bytes", which the entry keeps apart. A blob never has trailing bytes
// nor a type name twice.
QByteArray ItemDataCodec::encode(const ItemData &data)
{
    qsizetype size = 1 + 4;
    for (const Representation &r : data)
        size += 4 + r.type.size() * 3 + 1 + 8 + (r.bytes ? r.bytes->size() : 0);

    QByteArray out;
    out.reserve(size);
    out.append(char(currentVersion));
    appendBigEndian<quint32>(out, quint32(data.size()));
    for (const Representation &r : data) {
        const QByteArray name = r.type.toUtf8();
        appendBigEndian<quint32>(out, quint32(name.size()));
        out.append(name);
        if (r.bytes) {
            out.append(char(hasBytes));
            appendBigEndian<quint64>(out, quint64(r.bytes->size()));
            out.append(*r.bytes);
        } else {
            out.append(char(noBytes));
        }
    }
    return out;
}

Result<ItemData> ItemDataCodec::decode(const QByteArray &blob)
{
    using R = Result<ItemData>;
    Reader reader(blob);

    quint8 version = 0;
    if (!reader.read(version))
        return R::failure(QStringLiteral("empty data"));
    if (version != currentVersion)
        return R::failure(QStringLiteral("unknown data encoding version %1").arg(version));

    quint32 count = 0;
    if (!reader.read(count))
        return R::failure(QStringLiteral("truncated data"));
    // Each representation takes at least 5 bytes; a larger count is damage, not a reason to allocate.
    if (quint64(count) * 5 > quint64(reader.remaining()))
        return R::failure(QStringLiteral("truncated data"));

    ItemData data;
    data.reserve(count);
    QSet<QString> seen;
    for (quint32 i = 0; i < count; ++i) {
        quint32 nameLength = 0;
        QByteArray name;
        if (!reader.read(nameLength) || !reader.readBytes(nameLength, name))
            return R::failure(QStringLiteral("truncated data"));
        QStringDecoder utf8(QStringDecoder::Utf8);
        Representation r;
        r.type = utf8.decode(name);
        if (utf8.hasError())
            return R::failure(QStringLiteral("type name is not UTF-8"));
        // The representations form a map; a type twice is damage.
        if (seen.contains(r.type))
            return R::failure(QStringLiteral("duplicate type name"));
        seen.insert(r.type);

        quint8 presence = 0;
        if (!reader.read(presence))
            return R::failure(QStringLiteral("truncated data"));
        if (presence == hasBytes) {
            quint64 length = 0;
            QByteArray bytes;
            if (!reader.read(length) || !reader.readBytes(length, bytes))
                return R::failure(QStringLiteral("truncated data"));
            r.bytes = std::move(bytes); // present, even when zero bytes long
        } else if (presence != noBytes) {
            return R::failure(QStringLiteral("bad presence marker"));
        }
        data.append(std::move(r));
    }
    if (reader.remaining() != 0)
        return R::failure(QStringLiteral("trailing bytes after data"));
    return data;
}
