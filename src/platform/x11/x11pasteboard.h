#pragma once

#include "platform/pasteboard.h"
#include "platform/x11/x11clipboardoffer.h"

#include <QClipboard>
#include <QTimer>
#include <memory>

class QMimeData;
class X11ClipboardReader;

// The X11 clipboard (CLIPBOARD selection) in the program's type vocabulary.
//
// Reads: on a connection of its own beside the GUI (X11ClipboardReader), never
// through QClipboard, which waits up to 5 s on the GUI thread for a hung owner.
// Per change the target list is read once, then the password hint (its value marks
// the copy as concealed), then the read filter is asked, and only then the bytes of
// the targets the capture keeps (X11ClipboardOffer). The content is complete before
// the change count moves, so nothing that reads this pasteboard ever waits; a
// change that cannot be read (silent owner, owner gone mid-transfer, more than the
// size limit) moves the count with an empty content. Changes that come while one is
// read are read as their latest state once that one is done. The clipboard holds
// one item per change.
//
// Change count: raised when the content of a change is ready, by another program's
// copy (QClipboard::changed(Clipboard), which Qt takes from XFixes), an owner that
// exits, and every write or clear of ours. Our own content is read from the data we
// offered, never over X (the GUI thread would be asked while it waits).
//
// Writes: one QMimeData per change, every type under its X11 targets.
//
// Under the offscreen platform QClipboard is in-process only; this class works the same.
class X11Pasteboard : public Pasteboard
{
    Q_OBJECT
public:
    // The largest copy read: a text twice its size in memory while it is decoded,
    // its entry, the store's blob, all far below SQLite's 1 GB row limit.
    static constexpr qint64 defaultSizeLimit = qint64(256) * 1024 * 1024;

    explicit X11Pasteboard(QClipboard &clipboard, QObject *parent = nullptr);
    X11Pasteboard(QClipboard &clipboard, qint64 sizeLimit, QObject *parent = nullptr);
    ~X11Pasteboard() override;

    qint64 changeCount() const override { return m_changeCount; }
    QStringList types() override;
    int itemCount() override;
    QStringList itemTypes(int item) override;
    std::optional<QString> stringForType(int item, const QString &type) override;
    std::optional<QByteArray> dataForType(int item, const QString &type) override;
    // Decodes piece by piece: a large text is never made whole for the question.
    std::optional<bool> isBlankString(int item, const QString &type) override;
    // The answer for UTF-8 bytes, as stringForType reads them.
    static std::optional<bool> isBlankUtf8(QByteArrayView bytes);
    void clearContents() override;
    void writeItem(const ItemData &representations) override;
    void setReadFilter(ReadFilter filter) override { m_readFilter = std::move(filter); }

    // The translation table (X11ClipboardOffer).
    static std::optional<QString> typeForTarget(const QString &target, const QByteArray &uriList = QByteArray());
    static std::optional<QString> typeForUriList(const QByteArray &uriList);
    static QStringList targetsForType(const QString &type);

private:
    using Content = X11ClipboardOffer::Content;
    using ReadBytes = X11ClipboardOffer::ReadBytes;
    using Fetch = std::function<void(const QStringList &targets, std::function<void(const ReadBytes &)> done)>;

    void clipboardChanged(QClipboard::Mode mode);
    void readNewestChange();
    void examine(const QStringList &targets, const Fetch &fetch, std::function<void(Content)> done);
    void offer(QMimeData *mimeData);
    void publish(Content content);

    QClipboard &m_clipboard;
    qint64 m_changeCount = 0;
    Content m_content;
    ReadFilter m_readFilter;
    bool m_writing = false;
    bool m_changeWaiting = false; // a change of another program not read yet
    QTimer m_readTimer;
    std::unique_ptr<X11ClipboardReader> m_reader;
};
