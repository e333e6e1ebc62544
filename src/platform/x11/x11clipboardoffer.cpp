/*
 * Maps the targets one X11 clipboard owner offers to the program's pasteboard types, chooses which
 * of them to read, and turns the bytes read back into typed content. The constructor classifies
 * every target once into a Target kind, picks the best plain-text source by textRank, one image
 * and the password-manager hint, and from these fixes m_dataTargets. build then walks the targets
 * in offered order for both provisional (no bytes yet) and final content, keeping the first target
 * of each type. The static functions translate single names in each direction and hold no state.
 */
#include "platform/x11/x11clipboardoffer.h"

#include "vocabulary/pasteboardtype.h"

#include <QSet>
#include <QStringDecoder>
#include <QUrl>
#include <QUtf8StringView>

#include <algorithm>

namespace {

const QString passwordManagerHint = QStringLiteral("x-kde-passwordManagerHint");
const QString uriListTarget = QStringLiteral("text/uri-list");
const QString mozUrlTarget = QStringLiteral("text/x-moz-url");
const QString utf8StringTarget = QStringLiteral("UTF8_STRING");
const QString latin1StringTarget = QStringLiteral("STRING");

// Targets that describe the selection or its transfer, or alias the plain text in
// legacy encodings: never a representation. Besides the meta targets of the clipboard
// protocol, the ICCCM standard targets that Xt programs (xterm) answer with facts
// about the owner (host, user, window).
const QSet<QString> &metaTargets()
{
    // STRING is listed here too, so typeForTarget rejects it; the constructor recognises it by
    // name instead.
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
    if (!target.startsWith(QLatin1String("text/plain"), Qt::CaseInsensitive))
        return QString();
    // Only a first part that is exactly text/plain counts, so "text/plainx;charset=utf-8" yields
    // no charset.
    const QStringList parts = target.split(QLatin1Char(';'));
    if (parts.size() < 2 || parts.first().trimmed().compare(QLatin1String("text/plain"), Qt::CaseInsensitive) != 0)
        return QString();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString parameter = parts.at(i).trimmed();
        if (parameter.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) {
            // Skips the eight characters of "charset=": ` charset="UTF-8"` is trimmed, cut to
            // `"UTF-8"` and unquoted to UTF-8.
            QString value = parameter.mid(8).trimmed();
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return QString();
}

bool isUtf8Charset(const QString &charset)
{
    return charset.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0
        || charset.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0;
}

// How good a source of the plain text a target is: lower is better, none when it is not one.
std::optional<int> textRank(const QString &target)
{
    if (target == utf8StringTarget)
        return 0;
    if (target.compare(QLatin1String("text/plain"), Qt::CaseInsensitive) == 0)
        return 2;
    if (target == latin1StringTarget)
        return 4;
    const QString charset = plainTextCharset(target);
    if (charset.isEmpty())
        return std::nullopt;
    if (isUtf8Charset(charset))
        return 1;
    // A charset Qt cannot decode makes the target no text source at all, although the constructor
    // still marks it as text.
    if (QStringDecoder(charset.toLatin1().constData()).isValid())
        return 3;
    return std::nullopt;
}

} // namespace

X11ClipboardOffer::X11ClipboardOffer(const QStringList &targets)
{
    m_targets.reserve(targets.size());
    std::optional<int> bestText;
    for (const QString &name : targets) {
        Target target;
        target.name = name;
        // For text/uri-list this is always none, since no list is passed and an empty list holds
        // no URI; hence the separate name test for it below.
        const std::optional<QString> type = typeForTarget(name);
        // STRING needs its own test because typeForTarget rejects it as a meta target.
        if (name == latin1StringTarget || type == PasteboardType::string) {
            target.kind = Target::Kind::text; // readable or not
            const std::optional<int> rank = textRank(name);
            // The strict comparison keeps the earliest of equally ranked targets.
            if (rank && (!bestText || *rank < *bestText)) {
                bestText = rank;
                m_textTarget = name;
            }
        } else if (name.compare(uriListTarget, Qt::CaseInsensitive) == 0) {
            target.kind = Target::Kind::uriList; // its URIs decide its type
        } else if (type) {
            target.kind = Target::Kind::typed;
            target.type = *type;
        }
        // The hint has no '/', so it is also classified as a typed marker under its own name.
        if (name == passwordManagerHint && !m_hintTarget)
            m_hintTarget = name;
        m_targets.append(target);
    }

    // Of the images only one: the others are conversions of the same picture.
    for (const QString &image : {PasteboardType::png, PasteboardType::jpeg, PasteboardType::tiff}) {
        const auto offered = std::find_if(m_targets.cbegin(), m_targets.cend(),
                                          [&image](const Target &target) { return target.type == image; });
        if (offered != m_targets.cend()) {
            m_imageTarget = offered->name;
            break;
        }
    }

    // The text source goes first; text targets are skipped in the loop below, so at most one is
    // read.
    if (!m_textTarget.isEmpty())
        m_dataTargets.append(m_textTarget);
    QSet<QString> seenTypes;
    QSet<QString> seenTargets;
    seenTargets.reserve(m_targets.size());
    m_dataTargets.reserve(m_targets.size());
    for (const Target &target : std::as_const(m_targets)) {
        // Duplicate target names are read once; of typed targets sharing a type, such as text/rtf
        // and application/rtf, only the first is read, and so is only the chosen image.
        if (target.kind == Target::Kind::other || target.kind == Target::Kind::text || target.name == m_hintTarget
            || seenTargets.contains(target.name))
            continue;
        seenTargets.insert(target.name);
        if (target.kind == Target::Kind::typed) {
            if (seenTypes.contains(target.type)
                || (PasteboardType::imageTypes().contains(target.type) && target.name != m_imageTarget))
                continue;
            seenTypes.insert(target.type);
        }
        m_dataTargets.append(target.name);
    }
}

std::optional<QString> X11ClipboardOffer::hintTarget() const
{
    return m_hintTarget;
}

X11ClipboardOffer::Content X11ClipboardOffer::provisional(const ReadBytes &hint) const
{
    return build(hint, true);
}

X11ClipboardOffer::Content X11ClipboardOffer::content(const ReadBytes &read) const
{
    return build(read, false);
}

X11ClipboardOffer::Content X11ClipboardOffer::build(const ReadBytes &read, bool provisional) const
{
    Content content;
    QSet<QString> listed;
    listed.reserve(m_targets.size());
    content.types.reserve(m_targets.size());
    content.bytes.reserve(m_targets.size());
    // The first target to produce a type decides its bytes; later ones of the same type are
    // ignored. Without bytes the type is listed but has no entry in content.bytes.
    const auto add = [&content, &listed](const QString &type, const Bytes &bytes, bool withBytes) {
        if (listed.contains(type))
            return;
        listed.insert(type);
        content.types.append(type);
        if (withBytes)
            content.bytes.insert(type, bytes);
    };
    for (const Target &target : m_targets) {
        switch (target.kind) {
        case Target::Kind::other:
            break;
        case Target::Kind::text:
            if (!listed.contains(PasteboardType::string))
                add(PasteboardType::string, provisional ? Bytes() : plainText(read), !provisional);
            break;
        case Target::Kind::uriList:
            if (provisional) {
                // Before reading, every uri-list is assumed to hold files; the real type comes
                // from its bytes.
                add(PasteboardType::fileURL, Bytes(), false);
            } else {
                const Bytes list = read.value(target.name);
                // A refused list or one without URIs adds no type.
                if (const std::optional<QString> type = list ? typeForUriList(*list) : std::nullopt)
                    add(*type, list, true);
            }
            break;
        case Target::Kind::typed:
            if (!PasteboardType::imageTypes().contains(target.type) || target.name == m_imageTarget) {
                const auto found = read.constFind(target.name);
                // A target missing from read gets no bytes entry, while a read but refused one
                // gets an entry holding none. In provisional content only the hint has been read,
                // so most typed entries stay without bytes.
                add(target.type, found != read.cend() ? *found : Bytes(), found != read.cend());
            }
            break;
        }
    }

    // What Linux password managers set also marks the copy as concealed.
    if (m_hintTarget) {
        const Bytes hint = read.value(*m_hintTarget);
        // Surrounding whitespace, such as a trailing newline, does not prevent the match.
        if (hint && hint->trimmed() == "secret")
            add(PasteboardType::concealed, QByteArray(), true);
    }
    return content;
}

X11ClipboardOffer::Bytes X11ClipboardOffer::plainText(const ReadBytes &read) const
{
    // Returns none when nothing can be decoded, the target was refused, or decoding fails.
    if (m_textTarget.isEmpty())
        return std::nullopt;
    const Bytes bytes = read.value(m_textTarget);
    if (!bytes)
        return std::nullopt;
    // Each Latin-1 byte maps to one code point, so this conversion cannot fail.
    if (m_textTarget == latin1StringTarget)
        return QString::fromLatin1(*bytes).toUtf8();
    const QString charset = plainTextCharset(m_textTarget);
    // UTF8_STRING and a bare text/plain both reach this branch, since neither has a charset.
    if (charset.isEmpty() || isUtf8Charset(charset)) {
        // Strictly: invalid bytes are unreadable text, not text with replacement characters.
        if (!QUtf8StringView(*bytes).isValidUtf8())
            return std::nullopt;
        return bytes;
    }
    QStringDecoder decoder(charset.toLatin1().constData());
    const QString text = decoder.decode(*bytes);
    // A decoding error discards the whole text instead of keeping replacement characters.
    if (decoder.hasError())
        return std::nullopt;
    return text.toUtf8();
}

std::optional<QString> X11ClipboardOffer::typeForTarget(const QString &target, const QByteArray &uriList)
{
    if (target.isEmpty() || metaTargets().contains(target))
        return std::nullopt;
    if (!target.contains(QLatin1Char('/'))) {
        if (target == utf8StringTarget)
            return PasteboardType::string;
        // A marker name maps to itself; targetsForType maps it back the same way.
        return target; // a marker: the same name
    }
    // MIME types are compared in lower case, so TEXT/HTML maps like text/html.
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

std::optional<QString> X11ClipboardOffer::typeForUriList(const QByteArray &uriList)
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

QStringList X11ClipboardOffer::targetsForType(const QString &type)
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
    // Any other type, markers included, is written under its own name.
    return {type};
}
