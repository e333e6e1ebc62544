/*
 * Keeps a snapshot of the CLIPBOARD selection and a change count, and writes items back as
 * QMimeData. Another program's change reaches clipboardChanged and is deferred by a zero-interval
 * single-shot timer to readNewestChange. That method has the reader list the targets and passes
 * them to examine, which reads the hint target, asks the read filter, and fetches the data targets
 * only if the filter declines. publish stores the result, raises the count, emits changed and
 * restarts the timer if a change is still waiting. Our own writes go through offer, which cancels
 * pending reads and examines the QMimeData directly with a synchronous fetch.
 */
#include "platform/x11/x11pasteboard.h"

#include "platform/x11/x11clipboardreader.h"
#include "platform/x11/x11display.h"
#include "vocabulary/pasteboardtype.h"

#include <QMimeData>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>

X11Pasteboard::X11Pasteboard(QClipboard &clipboard, QObject *parent)
    : X11Pasteboard(clipboard, defaultSizeLimit, parent)
{
}

X11Pasteboard::X11Pasteboard(QClipboard &clipboard, qint64 sizeLimit, QObject *parent)
    : Pasteboard(parent)
    , m_clipboard(clipboard)
    , m_reader(std::make_unique<X11ClipboardReader>(X11Display::applicationDisplayName(), sizeLimit))
{
    // A change is read on the next turn, so that changes arriving together are read once.
    m_readTimer.setSingleShot(true);
    m_readTimer.setInterval(0);
    connect(&m_readTimer, &QTimer::timeout, this, &X11Pasteboard::readNewestChange);
    connect(&m_clipboard, &QClipboard::changed, this, &X11Pasteboard::clipboardChanged);
    // A read the reader abandons still moves the change count, with empty content.
    connect(m_reader.get(), &X11ClipboardReader::gaveUp, this, [this] { publish({}); });
}

X11Pasteboard::~X11Pasteboard() = default;

std::optional<QString> X11Pasteboard::typeForTarget(const QString &target, const QByteArray &uriList)
{
    return X11ClipboardOffer::typeForTarget(target, uriList);
}

std::optional<QString> X11Pasteboard::typeForUriList(const QByteArray &uriList)
{
    return X11ClipboardOffer::typeForUriList(uriList);
}

QStringList X11Pasteboard::targetsForType(const QString &type)
{
    return X11ClipboardOffer::targetsForType(type);
}

// --- Changes ---

void X11Pasteboard::clipboardChanged(QClipboard::Mode mode)
{
    // Our own writes publish their content themselves.
    if (mode != QClipboard::Clipboard || m_writing || m_clipboard.ownsClipboard())
        return;
    // Without a reader the change is still published, as empty content.
    if (!m_reader->isAvailable()) {
        publish({});
        return;
    }
    // The flag stays set until readNewestChange clears it, so several changes before the timer
    // fires are read once, as their latest state.
    m_changeWaiting = true;
    if (m_reader->isBusy())
        m_reader->setNewerChangeWaiting();
    else
        m_readTimer.start();
}

void X11Pasteboard::readNewestChange()
{
    // The timer can fire after offer has cleared the flag, or while a read is running; publish
    // restarts it once that read ends.
    if (!m_changeWaiting || m_reader->isBusy())
        return;
    // Cleared before the read starts, so a change that arrives during it sets the flag again and
    // is read afterwards.
    m_changeWaiting = false;
    m_reader->listTargets([this](const QStringList &targets) {
        const Fetch fetch = [this](const QStringList &wanted, std::function<void(const ReadBytes &)> done) {
            m_reader->readTargets(wanted, std::move(done));
        };
        examine(targets, fetch, [this](Content content) { publish(std::move(content)); });
    });
}

// The hint first, then the filter, then the bytes.
void X11Pasteboard::examine(const QStringList &targets, const Fetch &fetch, std::function<void(Content)> done)
{
    const auto offer = std::make_shared<const X11ClipboardOffer>(targets);
    const std::optional<QString> hint = offer->hintTarget();
    // With no hint target, fetch gets an empty list. The offer is held by shared_ptr because the
    // callbacks may run after examine has returned.
    fetch(hint ? QStringList{*hint} : QStringList(), [this, offer, fetch, done](const ReadBytes &hintBytes) {
        Content provisional = offer->provisional(hintBytes);
        // When the filter accepts the provisional types, they are final and no data target is
        // read.
        if (m_readFilter && m_readFilter(provisional.types)) {
            done(std::move(provisional));
            return;
        }
        fetch(offer->dataTargets(), [offer, hintBytes, done](const ReadBytes &read) {
            ReadBytes all = read;
            // The hint bytes join the data bytes, so content sees both.
            all.insert(hintBytes);
            done(offer->content(all));
        });
    });
}

void X11Pasteboard::publish(Content content)
{
    m_content = std::move(content);
    ++m_changeCount;
    emit changed();
    if (m_changeWaiting && !m_reader->isBusy())
        m_readTimer.start();
}

// --- Reading the content ---

QStringList X11Pasteboard::types()
{
    return m_content.types;
}

int X11Pasteboard::itemCount()
{
    // The clipboard holds at most one item; no types means zero items.
    return m_content.types.isEmpty() ? 0 : 1;
}

QStringList X11Pasteboard::itemTypes(int item)
{
    return item == 0 ? m_content.types : QStringList();
}

std::optional<QString> X11Pasteboard::stringForType(int item, const QString &type)
{
    const std::optional<QByteArray> bytes = dataForType(item, type);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(*bytes);
    // Invalid UTF-8 gives no string at all, rather than text with replacement characters.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<bool> X11Pasteboard::isBlankString(int item, const QString &type)
{
    const std::optional<QByteArray> bytes = dataForType(item, type);
    if (!bytes)
        return std::nullopt;
    return isBlankUtf8(*bytes);
}

std::optional<bool> X11Pasteboard::isBlankUtf8(QByteArrayView bytes)
{
    // The same decoder as stringForType, fed in pieces; all of it is read, since
    // bytes that are no UTF-8 anywhere make no text at all.
    constexpr qsizetype piece = 16 * 1024;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QVarLengthArray<QChar, 1024> buffer;
    bool blank = true;
    // For example, 40 KiB are decoded as 16, 16 and 8 KiB. The decoder keeps its state between
    // pieces, so a sequence split at a boundary still decodes. Decoding continues after a
    // non-blank piece so that an error anywhere still gives nullopt. Empty bytes skip the loop and
    // count as blank.
    for (qsizetype from = 0; from < bytes.size(); from += piece) {
        const QByteArrayView input = bytes.sliced(from, std::min(piece, bytes.size() - from));
        // Room for this piece's output plus any partial sequence held from the previous piece.
        buffer.resize(decoder.requiredSpace(input.size()));
        const QChar *end = decoder.appendToBuffer(buffer.data(), input);
        blank = blank && isBlank(QStringView(buffer.data(), end));
        if (decoder.hasError())
            return std::nullopt;
    }
    return blank;
}

std::optional<QByteArray> X11Pasteboard::dataForType(int item, const QString &type)
{
    if (item != 0)
        return std::nullopt;
    return m_content.bytes.value(type);
}

// --- Writing ---

void X11Pasteboard::clearContents()
{
    // An empty offer of our own: clear() alone does nothing while another program owns the clipboard.
    offer(new QMimeData);
}

void X11Pasteboard::writeItem(const ItemData &representations)
{
    auto *mime = new QMimeData;
    for (const Representation &representation : representations) {
        // A representation without bytes is offered as empty data under each of its targets.
        const QByteArray bytes = representation.bytes.value_or(QByteArray());
        for (const QString &target : targetsForType(representation.type))
            mime->setData(target, bytes);
    }
    offer(mime);
}

void X11Pasteboard::offer(QMimeData *mimeData)
{
    // Our own content supersedes whatever was being read.
    m_reader->drop();
    // A waiting change of another program would otherwise be read over our own content.
    m_changeWaiting = false;
    m_readTimer.stop();

    // Read from the data itself before Qt takes it; the bytes are shared, not copied.
    const Fetch fetch = [mimeData](const QStringList &targets, std::function<void(const ReadBytes &)> done) {
        ReadBytes read;
        for (const QString &target : targets)
            read.insert(target, mimeData->data(target));
        done(read);
    };
    Content own;
    examine(mimeData->formats(), fetch, [&own](Content content) { own = std::move(content); });

    // The clipboard takes the data and stays ours until another program takes it.
    m_writing = true;
    m_clipboard.setMimeData(mimeData, QClipboard::Clipboard);
    m_writing = false;
    // Published only after the clipboard holds the data.
    publish(std::move(own));
}
