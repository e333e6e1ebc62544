#include "platform/x11/x11pasteboard.h"

#include "vocabulary/pasteboardtype.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

namespace {

// Qt waits 5 s for a selection; an empty answer after most of that is a failed read.
constexpr qint64 stalledReadMs = 4000;

const QString passwordManagerHint = QStringLiteral("x-kde-passwordManagerHint");
const QString uriListTarget = QStringLiteral("text/uri-list");
const QString mozUrlTarget = QStringLiteral("text/x-moz-url");

// Targets that describe the selection or its transfer, or alias the plain text in
// legacy encodings: never a representation. Besides the meta targets of the clipboard
// protocol, the ICCCM standard targets that Xt programs (xterm) answer with facts
// about the owner (host, user, window).
const QSet<QString> &metaTargets()
{
    static const QSet<QString> set{
        QStringLiteral("TARGETS"), QStringLiteral("MULTIPLE"), QStringLiteral("TIMESTAMP"),
        QStringLiteral("SAVE_TARGETS"), QStringLiteral("DELETE"), QStringLiteral("INCR"),
        QStringLiteral("BITMAP"), QStringLiteral("PIXMAP"), QStringLiteral("STRING"), QStringLiteral("TEXT"),
        QStringLiteral("COMPOUND_TEXT"), QStringLiteral("C_STRING"), QStringLiteral("LENGTH"),
        QStringLiteral("LIST_LENGTH"), QStringLiteral("HOST_NAME"), QStringLiteral("USER"),
        QStringLiteral("CLASS"), QStringLiteral("NAME"), QStringLiteral("CLIENT_WINDOW"),
        QStringLiteral("PROCESS"), QStringLiteral("TASK"), QStringLiteral("OWNER_OS"),
        QStringLiteral("FILE_NAME"), QStringLiteral("IP_ADDRESS"), QStringLiteral("DECNET_ADDRESS"),
        QStringLiteral("ATOM"), QStringLiteral("ATOM_PAIR"), QStringLiteral("INTEGER"),
        QStringLiteral("DRAWABLE"), QStringLiteral("COLORMAP"), QStringLiteral("SPAN"),
        QStringLiteral("TARGET_SIZES"), QStringLiteral("INSERT_SELECTION"), QStringLiteral("INSERT_PROPERTY"),
    };
    return set;
}

// The charset of a "text/plain;charset=..." target; empty for anything else.
QString plainTextCharset(const QString &target)
{
    const QStringList parts = target.split(QLatin1Char(';'));
    if (parts.size() < 2 || parts.first().trimmed().compare(QLatin1String("text/plain"), Qt::CaseInsensitive) != 0)
        return QString();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString parameter = parts.at(i).trimmed();
        if (parameter.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) {
            QString value = parameter.mid(8).trimmed();
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return QString();
}

// The plain text as Qt folds it: UTF8_STRING, STRING, TEXT and a bare text/plain.
bool isQtPlainText(const QString &target)
{
    return target == QLatin1String("text/plain") || target == QLatin1String("UTF8_STRING");
}

} // namespace

struct X11Pasteboard::Snapshot
{
    qint64 changeCount = -1;
    bool listed = false;
    bool stalled = false;
    QStringList types;                             // in the order offered
    QHash<QString, QString> targetOfType;          // an empty target: a type reported, not offered
    QStringList textTargets;                       // sources of the plain text, best first
    QHash<QString, std::optional<QByteArray>> bytes;
    bool textRead = false;
    std::optional<QString> text;
};

X11Pasteboard::X11Pasteboard(QClipboard &clipboard, QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
{
    connect(&m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            ++m_changeCount;
    });
}

X11Pasteboard::~X11Pasteboard() = default;

std::optional<QString> X11Pasteboard::typeForTarget(const QString &target, const QByteArray &uriList)
{
    if (target.isEmpty() || metaTargets().contains(target))
        return std::nullopt;
    if (!target.contains(QLatin1Char('/'))) {
        if (target == QLatin1String("UTF8_STRING"))
            return PasteboardType::string;
        return target; // a marker: the same name
    }
    const QString mime = target.toLower();
    if (mime == QLatin1String("text/plain") || !plainTextCharset(mime).isEmpty())
        return PasteboardType::string;
    if (mime == QLatin1String("text/html"))
        return PasteboardType::html;
    if (mime == QLatin1String("text/rtf") || mime == QLatin1String("application/rtf"))
        return PasteboardType::rtf;
    if (mime == QLatin1String("image/png"))
        return PasteboardType::png;
    if (mime == QLatin1String("image/jpeg"))
        return PasteboardType::jpeg;
    if (mime == QLatin1String("image/tiff"))
        return PasteboardType::tiff;
    if (mime == mozUrlTarget)
        return PasteboardType::url;
    if (mime == uriListTarget)
        return typeForUriList(uriList);
    return std::nullopt;
}

std::optional<QString> X11Pasteboard::typeForUriList(const QByteArray &uriList)
{
    bool any = false;
    bool allFiles = true;
    for (const QByteArray &rawLine : uriList.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        any = true;
        const QUrl url = QUrl::fromEncoded(line);
        if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
            allFiles = false;
    }
    if (!any)
        return std::nullopt;
    return allFiles ? PasteboardType::fileURL : PasteboardType::url;
}

QStringList X11Pasteboard::targetsForType(const QString &type)
{
    if (type == PasteboardType::string)
        return {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")};
    if (type == PasteboardType::html)
        return {QStringLiteral("text/html")};
    if (type == PasteboardType::rtf)
        return {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")};
    if (type == PasteboardType::png)
        return {QStringLiteral("image/png")};
    if (type == PasteboardType::jpeg)
        return {QStringLiteral("image/jpeg")};
    if (type == PasteboardType::tiff)
        return {QStringLiteral("image/tiff")};
    // Qt serves text/x-moz-url from the list by itself.
    if (type == PasteboardType::fileURL || type == PasteboardType::url)
        return {uriListTarget};
    return {type};
}

X11Pasteboard::Snapshot &X11Pasteboard::snapshot()
{
    if (!m_snapshot || m_snapshot->changeCount != m_changeCount) {
        m_snapshot = std::make_unique<Snapshot>();
        m_snapshot->changeCount = m_changeCount;
    }
    Snapshot &s = *m_snapshot;
    if (s.listed)
        return s;
    s.listed = true;

    // The one read of the target list for this change. An empty list (nothing
    // offered, an owner that exited or hangs) ends the change's reads here.
    const QMimeData *mime = m_clipboard.mimeData(QClipboard::Clipboard);
    const QStringList targets = mime ? mime->formats() : QStringList();

    const auto add = [&s](const QString &type, const QString &target) {
        if (s.targetOfType.contains(type))
            return;
        s.types.append(type);
        s.targetOfType.insert(type, target);
    };
    for (const QString &target : targets) {
        if (isQtPlainText(target)) {
            s.textTargets.prepend(target);
            add(PasteboardType::string, target);
            continue;
        }
        if (!plainTextCharset(target).isEmpty()) {
            s.textTargets.append(target);
            add(PasteboardType::string, target);
            continue;
        }
        if (target.compare(uriListTarget, Qt::CaseInsensitive) == 0) {
            // Which of the two URL types depends on the URIs: read the list now, once.
            const std::optional<QByteArray> list = read(s, target);
            const std::optional<QString> type = list ? typeForUriList(*list) : std::nullopt;
            if (type && !s.targetOfType.contains(*type)) {
                add(*type, target);
                s.bytes.insert(*type, list);
            }
            continue;
        }
        if (const std::optional<QString> type = typeForTarget(target))
            add(*type, target);
    }

    // Of the images only one: the others are conversions of the same picture.
    const QString images[] = {PasteboardType::png, PasteboardType::jpeg, PasteboardType::tiff};
    bool kept = false;
    for (const QString &image : images) {
        if (!s.targetOfType.contains(image))
            continue;
        if (kept) {
            s.types.removeOne(image);
            s.targetOfType.remove(image);
        }
        kept = true;
    }

    // What Linux password managers set also marks the copy as concealed.
    if (s.targetOfType.contains(passwordManagerHint) && !s.targetOfType.contains(PasteboardType::concealed)) {
        const std::optional<QByteArray> hint = read(s, s.targetOfType.value(passwordManagerHint));
        s.bytes.insert(passwordManagerHint, hint);
        if (hint && hint->trimmed() == "secret")
            add(PasteboardType::concealed, QString());
    }
    return s;
}

std::optional<QByteArray> X11Pasteboard::read(Snapshot &s, const QString &target)
{
    if (s.stalled)
        return std::nullopt;
    const QMimeData *mime = m_clipboard.mimeData(QClipboard::Clipboard);
    if (!mime)
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    const QByteArray bytes = mime->data(target);
    if (bytes.isEmpty() && clock.elapsed() >= stalledReadMs) {
        s.stalled = true; // the owner does not answer: every further read would wait as long
        return std::nullopt;
    }
    return bytes; // empty: zero bytes (a failed read looks the same)
}

std::optional<QString> X11Pasteboard::plainText(Snapshot &s)
{
    if (s.textRead)
        return s.text;
    s.textRead = true;
    for (const QString &target : std::as_const(s.textTargets)) {
        if (s.stalled)
            break;
        std::optional<QString> text;
        if (isQtPlainText(target)) {
            const QMimeData *mime = m_clipboard.mimeData(QClipboard::Clipboard);
            if (!mime)
                break;
            QElapsedTimer clock;
            clock.start();
            text = mime->text();
            if (text->isEmpty() && clock.elapsed() >= stalledReadMs) {
                s.stalled = true;
                break;
            }
        } else {
            // An owner offering only text/plain;charset=... leaves Qt's text() empty.
            QStringDecoder decoder(plainTextCharset(target).toLatin1().constData());
            if (!decoder.isValid())
                continue;
            const std::optional<QByteArray> bytes = read(s, target);
            if (!bytes)
                break;
            text = decoder.decode(*bytes);
        }
        if (!s.text || !text->isEmpty())
            s.text = text;
        if (!s.text->isEmpty())
            break;
    }
    return s.text;
}

QStringList X11Pasteboard::types()
{
    return snapshot().types;
}

int X11Pasteboard::itemCount()
{
    return snapshot().types.isEmpty() ? 0 : 1;
}

QStringList X11Pasteboard::itemTypes(int item)
{
    Snapshot &s = snapshot();
    return item == 0 ? s.types : QStringList();
}

std::optional<QString> X11Pasteboard::stringForType(int item, const QString &type)
{
    Snapshot &s = snapshot();
    if (item != 0 || !s.targetOfType.contains(type))
        return std::nullopt;
    if (type == PasteboardType::string)
        return plainText(s);
    const std::optional<QByteArray> bytes = dataForType(item, type);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QByteArray> X11Pasteboard::dataForType(int item, const QString &type)
{
    Snapshot &s = snapshot();
    if (item != 0 || !s.targetOfType.contains(type))
        return std::nullopt;
    if (const auto cached = s.bytes.constFind(type); cached != s.bytes.cend())
        return cached.value();
    std::optional<QByteArray> bytes;
    if (type == PasteboardType::string) {
        const std::optional<QString> text = plainText(s);
        if (text)
            bytes = text->toUtf8();
    } else {
        const QString target = s.targetOfType.value(type);
        bytes = target.isEmpty() ? std::optional<QByteArray>(QByteArray()) : read(s, target);
    }
    s.bytes.insert(type, bytes);
    return bytes;
}

void X11Pasteboard::clearContents()
{
    // An empty offer of our own: clear() alone does nothing while another program owns the clipboard.
    publish(new QMimeData);
}

void X11Pasteboard::writeItem(const ItemData &representations)
{
    auto *mime = new QMimeData;
    for (const Representation &representation : representations) {
        const QByteArray bytes = representation.bytes.value_or(QByteArray());
        for (const QString &target : targetsForType(representation.type))
            mime->setData(target, bytes);
    }
    publish(mime);
}

void X11Pasteboard::publish(QMimeData *mimeData)
{
    // The clipboard takes the data and stays ours until another program takes it.
    const qint64 before = m_changeCount;
    m_clipboard.setMimeData(mimeData, QClipboard::Clipboard);
    if (m_changeCount == before)
        ++m_changeCount;
}
