#pragma once

#include "platform/pasteboard.h"

#include <QHash>
#include <QObject>
#include <memory>

class QClipboard;
class QMimeData;

// The X11 clipboard (QClipboard, Clipboard mode) in the program's type vocabulary.
//
// Change count: raised on every QClipboard::changed(Clipboard) (another owner, an
// owner that exits, our own writes) and on every clear by the program; reading it
// costs no X traffic.
//
// Reads: every read is a round trip to the owning program, and a hung owner blocks
// each one for 5 s. So per change the target list is read once, then only the bytes
// of the types reported, each once; nothing at all after an empty target list.
// The clipboard holds one item per change.
//
// Zero bytes: QMimeData::data() gives an empty array both for a failed read and for
// a target that really holds zero bytes; such a type is reported with zero bytes
// (markers like the program's own are written with zero bytes). Only a read that
// came back empty after waiting out Qt's selection timeout is reported as unreadable
// (no bytes), and the rest of that change is then not read at all.
//
// Under the offscreen platform QClipboard is in-process only; this class works the same.
class X11Pasteboard : public QObject, public Pasteboard
{
    Q_OBJECT
public:
    explicit X11Pasteboard(QClipboard &clipboard, QObject *parent = nullptr);
    ~X11Pasteboard() override;

    qint64 changeCount() const override { return m_changeCount; }
    QStringList types() override;
    int itemCount() override;
    QStringList itemTypes(int item) override;
    std::optional<QString> stringForType(int item, const QString &type) override;
    std::optional<QByteArray> dataForType(int item, const QString &type) override;
    void clearContents() override;
    void writeItem(const ItemData &representations) override;

    // The type a clipboard target stands for, or none when the target is never a
    // representation (meta targets, legacy text aliases, MIME types outside the table).
    // For text/uri-list its content decides (typeForUriList).
    static std::optional<QString> typeForTarget(const QString &target, const QByteArray &uriList = QByteArray());
    // "public.file-url" when every URI of a text/uri-list is a file URI, "public.url"
    // when at least one is not, none when the list holds no URI.
    static std::optional<QString> typeForUriList(const QByteArray &uriList);
    // The targets a type is written under.
    static QStringList targetsForType(const QString &type);

private:
    struct Snapshot;

    Snapshot &snapshot();
    std::optional<QByteArray> read(Snapshot &snapshot, const QString &target);
    std::optional<QString> plainText(Snapshot &snapshot);
    void publish(QMimeData *mimeData);

    QClipboard &m_clipboard;
    qint64 m_changeCount = 0;
    std::unique_ptr<Snapshot> m_snapshot;
};
