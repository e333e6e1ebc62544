#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the targets of one clipboard offer mean in the program's type vocabulary,
// which of them a capture reads, and the content their bytes make.
//
// Read are the types of the translation table and marker types whose names are not
// MIME types; of the images only one (PNG, else JPEG, else TIFF: the others are
// conversions of the same picture); of the plain-text targets only the best one:
// UTF8_STRING, then text/plain in UTF-8, then a bare text/plain (UTF-8), then other
// charsets Qt can decode, then the legacy STRING (Latin-1). Text under a UTF-8 target
// is decoded strictly: invalid bytes make the text unreadable.
class X11ClipboardOffer
{
public:
    using Bytes = std::optional<QByteArray>;
    using ReadBytes = QHash<QString, Bytes>; // target → its bytes; none: refused

    struct Content
    {
        QStringList types;           // in the order offered
        QHash<QString, Bytes> bytes; // type → bytes; none (or missing): unreadable or not read
    };

    explicit X11ClipboardOffer(const QStringList &targets);

    // The password managers' hint when offered: its value decides whether the copy is concealed.
    std::optional<QString> hintTarget() const;
    // The types as far as they are known before any data is read (the hint read or not):
    // a text/uri-list counts as file URLs, and both URL types fare alike under every ignore rule.
    Content provisional(const ReadBytes &hint) const;
    // The targets whose bytes make the content, each once.
    const QStringList &dataTargets() const { return m_dataTargets; }
    // The content made of what was read (the hint included).
    Content content(const ReadBytes &read) const;

    // The type a target stands for, or none when the target is never a representation
    // (meta targets, legacy text aliases, MIME types outside the table). For
    // text/uri-list its content decides (typeForUriList).
    static std::optional<QString> typeForTarget(const QString &target, const QByteArray &uriList = QByteArray());
    // "public.file-url" when every URI of a text/uri-list is a file URI, "public.url"
    // when at least one is not, none when the list holds no URI.
    static std::optional<QString> typeForUriList(const QByteArray &uriList);
    // The targets a type is written under.
    static QStringList targetsForType(const QString &type);

private:
    // What one offered target is, worked out once.
    struct Target
    {
        enum class Kind { other, text, uriList, typed } kind = Kind::other;
        QString name;
        QString type; // of a typed target
    };

    Content build(const ReadBytes &read, bool provisional) const;
    Bytes plainText(const ReadBytes &read) const;

    QList<Target> m_targets;
    QString m_textTarget;  // the best plain-text source, empty when none can be decoded
    QString m_imageTarget; // the one image read
    std::optional<QString> m_hintTarget;
    QStringList m_dataTargets;
};
