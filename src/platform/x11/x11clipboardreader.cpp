#include "platform/x11/x11clipboardreader.h"

#include "vocabulary/diagnostics.h"

#include <QSet>
#include <QSocketNotifier>

#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The most of a property asked for at once.
constexpr qint64 pieceBytes = 128 * 1024;

// How long one turn of the event loop may spend on answers.
constexpr qint64 turnBudgetMs = 4;

// A retired requestor window stays a while, so that an owner answering late
// writes into a window that still exists (some owners quit on an X error).
constexpr int retireGraceMs = 30000;

const char propertyName[] = "QUOBBLE_CLIPBOARD";

} // namespace

X11ClipboardReader::X11ClipboardReader(const QByteArray &displayName, qint64 sizeLimit, QObject *parent)
    : QObject(parent)
    , m_sizeLimit(sizeLimit)
{
    m_answerTimer.setSingleShot(true);
    connect(&m_answerTimer, &QTimer::timeout, this, &X11ClipboardReader::answerTimedOut);
    m_retireTimer.setSingleShot(true);
    connect(&m_retireTimer, &QTimer::timeout, this, &X11ClipboardReader::destroyRetiredWindows);
    m_drainTimer.setSingleShot(true);
    m_drainTimer.setInterval(0);
    connect(&m_drainTimer, &QTimer::timeout, this, &X11ClipboardReader::readAvailable);

    if (displayName.isEmpty())
        return;
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        diagnostics::line(QStringLiteral("clipboard reads are unavailable: the X11 display cannot be opened"));
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    m_root = screens.data->root;

    // Once, at start: the server answers these at once.
    const char *names[] = {"CLIPBOARD", "TARGETS", "INCR", propertyName};
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i)
        cookies[i] = xcb_intern_atom(c, 0, uint16_t(std::strlen(names[i])), names[i]);
    quint32 *atoms[] = {&m_clipboardAtom, &m_targetsAtom, &m_incrAtom, &m_propertyAtom};
    for (size_t i = 0; i < std::size(names); ++i) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookies[i], nullptr);
        *atoms[i] = reply ? reply->atom : quint32(XCB_ATOM_NONE);
        std::free(reply);
    }
    if (!m_clipboardAtom || !m_targetsAtom || !m_incrAtom || !m_propertyAtom) {
        xcb_disconnect(c);
        diagnostics::line(QStringLiteral("clipboard reads are unavailable: the X11 display answers no atoms"));
        return;
    }

    m_connection = c;
    m_window = createWindow();
    xcb_flush(c);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11ClipboardReader::readAvailable);
}

X11ClipboardReader::~X11ClipboardReader()
{
    if (!m_connection)
        return;
    delete m_notifier;
    xcb_disconnect(m_connection); // the server destroys our windows with the connection
}

quint32 X11ClipboardReader::createWindow()
{
    const xcb_window_t window = xcb_generate_id(m_connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, 0, window, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    return window;
}

void X11ClipboardReader::retireWindow()
{
    QElapsedTimer since;
    since.start();
    m_retired.append({m_window, since});
    m_window = createWindow();
    xcb_flush(m_connection);
    if (!m_retireTimer.isActive())
        m_retireTimer.start(retireGraceMs);
}

void X11ClipboardReader::destroyRetiredWindows()
{
    while (!m_retired.isEmpty() && m_retired.constFirst().second.elapsed() >= retireGraceMs - 100) {
        xcb_destroy_window(m_connection, m_retired.constFirst().first);
        m_retired.removeFirst();
    }
    xcb_flush(m_connection);
    if (!m_retired.isEmpty())
        m_retireTimer.start(int(std::max<qint64>(0, retireGraceMs - m_retired.constFirst().second.elapsed())));
}

quint32 X11ClipboardReader::atomOf(const QString &name) const
{
    return m_targetAtoms.value(name, XCB_ATOM_NONE);
}

// --- The change ---

void X11ClipboardReader::listTargets(TargetsHandler done)
{
    abandon();
    if (!m_connection) {
        done({});
        return;
    }
    m_newerWaiting = false;
    m_phase = Phase::listing;
    m_targetsDone = std::move(done);
    startTransfer(m_targetsAtom);
}

void X11ClipboardReader::readTargets(const QStringList &targets, BytesHandler done)
{
    m_phase = Phase::reading;
    m_bytesDone = std::move(done);
    m_queue = targets;
    m_next = 0;
    m_read.clear();
    m_bytesRead = 0;
    readNext();
}

void X11ClipboardReader::readNext()
{
    while (m_next < m_queue.size()) {
        const quint32 atom = atomOf(m_queue.at(m_next));
        if (atom != XCB_ATOM_NONE) {
            startTransfer(atom);
            return;
        }
        m_read.insert(m_queue.at(m_next++), std::nullopt); // not among the targets offered
    }
    m_phase = Phase::idle;
    m_answerTimer.stop();
    const BytesHandler done = std::exchange(m_bytesDone, {});
    const ReadBytes read = std::exchange(m_read, {});
    m_queue.clear();
    done(read);
}

void X11ClipboardReader::setNewerChangeWaiting()
{
    m_newerWaiting = true;
    if (isBusy())
        armAnswerTimer();
}

void X11ClipboardReader::drop()
{
    abandon();
}

void X11ClipboardReader::abandon()
{
    if (!m_connection)
        return;
    // Whatever still answers for this change is not read.
    for (const unsigned sequence : std::as_const(m_transfer.replies))
        xcb_discard_reply(m_connection, sequence);
    for (const auto &[atom, sequence] : std::as_const(m_nameReplies))
        xcb_discard_reply(m_connection, sequence);
    m_nameReplies.clear();
    if (m_transfer.stage != Stage::none)
        retireWindow(); // an owner may still answer this window
    m_transfer = {};
    m_phase = Phase::idle;
    m_answerTimer.stop();
    m_targetsDone = {};
    m_bytesDone = {};
    m_queue.clear();
    m_read.clear();
    m_offered.clear();
}

void X11ClipboardReader::giveUp(const QString &line)
{
    diagnostics::line(line);
    abandon();
    emit gaveUp();
}

qint64 X11ClipboardReader::room() const
{
    return m_sizeLimit - m_bytesRead - m_transfer.data.size();
}

// --- Answers ---

void X11ClipboardReader::answered()
{
    // The timer is not moved at every answer: when it fires, it looks at the last one.
    m_lastAnswer.start();
    if (!m_answerTimer.isActive())
        armAnswerTimer();
}

void X11ClipboardReader::armAnswerTimer()
{
    const qint64 budget = m_newerWaiting ? stallMs : deadlineMs;
    m_answerTimer.start(int(std::max<qint64>(0, budget - m_lastAnswer.elapsed())));
}

void X11ClipboardReader::answerTimedOut()
{
    if (!isBusy())
        return;
    const qint64 budget = m_newerWaiting ? stallMs : deadlineMs;
    if (m_lastAnswer.elapsed() < budget) {
        armAnswerTimer();
        return;
    }
    if (m_newerWaiting)
        giveUp(QStringLiteral("clipboard owner stopped answering; reading the newer copy instead"));
    else
        giveUp(QStringLiteral("clipboard owner did not answer within %1 ms; copy skipped").arg(deadlineMs));
}

void X11ClipboardReader::readAvailable()
{
    if (!m_connection)
        return;
    // A few milliseconds per turn at most: the other events of the thread come in
    // between. What xcb has already taken off the socket no longer wakes the
    // notifier, so a turn that stops early asks for another.
    QElapsedTimer turn;
    turn.start();
    if (m_phase == Phase::named) {
        finishListing(); // a turn of its own: the caller works on the list at once
        m_drainTimer.start();
        return;
    }
    for (bool progressed = true; progressed;) {
        progressed = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            handle(event);
            std::free(event);
            progressed = true;
        }
        progressed = pollReplies(turn) || progressed;
        if (progressed && (turn.elapsed() >= turnBudgetMs || m_phase == Phase::named)) {
            m_drainTimer.start();
            break;
        }
    }
    if (xcb_connection_has_error(m_connection)) {
        m_notifier->setEnabled(false);
        if (isBusy())
            giveUp(QStringLiteral("clipboard reads stopped: the connection to the X11 display broke"));
    }
}

bool X11ClipboardReader::pollReplies(const QElapsedTimer &turn)
{
    bool progressed = false;
    if (m_phase == Phase::naming)
        progressed = pollNameReplies(turn);
    if (!m_transfer.replies.isEmpty()) {
        void *reply = nullptr;
        xcb_generic_error_t *error = nullptr;
        if (xcb_poll_for_reply(m_connection, m_transfer.replies.constFirst(), &reply, &error)) {
            m_transfer.replies.removeFirst();
            std::free(error);
            propertyArrived(static_cast<const xcb_get_property_reply_t *>(reply));
            std::free(reply);
            progressed = true;
        }
    }
    return progressed;
}

bool X11ClipboardReader::pollNameReplies(const QElapsedTimer &turn)
{
    bool progressed = false;
    while (m_phase == Phase::naming && !m_nameReplies.isEmpty() && turn.elapsed() < turnBudgetMs) {
        void *reply = nullptr;
        xcb_generic_error_t *error = nullptr;
        const auto [atom, sequence] = m_nameReplies.constFirst();
        if (!xcb_poll_for_reply(m_connection, sequence, &reply, &error))
            break;
        m_nameReplies.removeFirst();
        std::free(error);
        if (auto *name = static_cast<xcb_get_atom_name_reply_t *>(reply)) {
            m_atomNames.insert(atom, QString::fromUtf8(xcb_get_atom_name_name(name),
                                                       xcb_get_atom_name_name_length(name)));
        }
        std::free(reply);
        progressed = true;
        answered();
        if (m_nameReplies.isEmpty())
            m_phase = Phase::named;
    }
    return progressed;
}

void X11ClipboardReader::handle(const xcb_generic_event_t *event)
{
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_NOTIFY: {
        const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
        // Late answers of dropped requests go to retired windows or name another target.
        if (notify->requestor != m_window || notify->selection != m_clipboardAtom
            || m_transfer.stage != Stage::converting || notify->target != m_transfer.target)
            return;
        answered();
        if (notify->property == XCB_ATOM_NONE) {
            finishTransfer(std::nullopt); // refused
            return;
        }
        m_transfer.property = notify->property;
        m_transfer.stage = Stage::fetching;
        requestProperty();
        return;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (notify->window != m_window || notify->atom != m_transfer.property
            || notify->state != XCB_PROPERTY_NEW_VALUE)
            return;
        if (m_transfer.stage == Stage::incremental) {
            answered();
            if (!m_transfer.replies.isEmpty())
                m_transfer.newValueWaiting = true;
            else
                requestProperty();
        } else if (m_transfer.stage == Stage::fetching) {
            // Perhaps the first chunk of a transfer whose INCR announcement is still being read.
            m_transfer.newValueWaiting = true;
        }
        return;
    }
    default:
        return; // errors of requests without replies (a target gone meanwhile) change nothing
    }
}

void X11ClipboardReader::startTransfer(quint32 target)
{
    m_transfer = {};
    m_transfer.target = target;
    m_transfer.property = m_propertyAtom;
    m_transfer.stage = Stage::converting;
    xcb_convert_selection(m_connection, m_window, m_clipboardAtom, target, m_propertyAtom, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    answered(); // the time allowed counts from the request
}

void X11ClipboardReader::requestProperty()
{
    // The first piece; its reply tells how much follows. One word more than there is
    // room for, so that a value beyond the limit shows as bytes left over.
    requestPiece(0, std::clamp<qint64>(room() / 4 + 1, 1, pieceBytes / 4));
    xcb_flush(m_connection);
}

// In pieces: xcb reads a reply whole once it starts to arrive, so a large one would
// hold up the thread while the server sends it. Pieces after the first go out together,
// and with delete set, so that the last one deletes the property.
void X11ClipboardReader::requestPiece(quint32 offsetWords, qint64 words)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        m_connection, 1, m_window, m_transfer.property, XCB_GET_PROPERTY_TYPE_ANY, offsetWords, uint32_t(words));
    m_transfer.replies.append(cookie.sequence);
}

void X11ClipboardReader::propertyArrived(const xcb_get_property_reply_t *reply)
{
    answered();
    if (!reply) {
        // The property changed under a piece: what was read of it does not count.
        for (const unsigned sequence : std::exchange(m_transfer.replies, {}))
            xcb_discard_reply(m_connection, sequence);
        if (m_transfer.stage == Stage::incremental)
            giveUp(QStringLiteral("clipboard copy could not be read; copy skipped"));
        else
            finishTransfer(std::nullopt);
        return;
    }
    const int length = xcb_get_property_value_length(reply);
    const char *value = static_cast<const char *>(xcb_get_property_value(reply));

    if (m_transfer.stage == Stage::fetching && reply->type == m_incrAtom) {
        // Read with delete, so the owner starts sending chunks.
        m_transfer.stage = Stage::incremental;
        quint32 announced = 0;
        if (length >= 4)
            std::memcpy(&announced, value, sizeof announced);
        if (qint64(announced) > room()) {
            giveUp(tooLargeLine());
            return;
        }
        m_transfer.data.reserve(qsizetype(announced));
        if (std::exchange(m_transfer.newValueWaiting, false))
            requestProperty();
        return;
    }

    // One piece of the property (or of one chunk of it).
    const bool firstPiece = m_transfer.propertyBytes == 0 && m_transfer.replies.isEmpty();
    if (firstPiece && qint64(length) + qint64(reply->bytes_after) > room()) {
        if (reply->bytes_after > 0) {
            xcb_delete_property(m_connection, m_window, m_transfer.property);
            xcb_flush(m_connection);
        }
        giveUp(tooLargeLine());
        return;
    }
    if (reply->type != XCB_ATOM_NONE) {
        m_transfer.data.append(value, length);
        m_transfer.propertyBytes += length;
        m_transfer.format = reply->format;
    }
    if (reply->bytes_after > 0) {
        if (firstPiece) {
            const quint32 pieceWords = quint32(pieceBytes / 4);
            quint32 offset = quint32(length / 4);
            for (qint64 left = reply->bytes_after; left > 0; left -= pieceBytes, offset += pieceWords)
                requestPiece(offset, pieceWords);
            xcb_flush(m_connection);
        }
        return;
    }
    // The property is read, and deleted with its last piece.
    const qsizetype propertyBytes = std::exchange(m_transfer.propertyBytes, 0);
    if (m_transfer.stage == Stage::fetching) {
        m_transfer.newValueWaiting = false;
        if (reply->type == XCB_ATOM_NONE)
            finishTransfer(std::nullopt); // announced, but nothing there
        else
            finishTransfer(std::exchange(m_transfer.data, {}));
        return;
    }
    if (m_transfer.stage != Stage::incremental)
        return;
    if (reply->type != XCB_ATOM_NONE && propertyBytes == 0) {
        finishTransfer(std::exchange(m_transfer.data, {})); // the closing empty chunk
        return;
    }
    if (std::exchange(m_transfer.newValueWaiting, false))
        requestProperty();
}

QString X11ClipboardReader::tooLargeLine() const
{
    return QStringLiteral("clipboard copy larger than %1 MiB skipped").arg(m_sizeLimit / (1024 * 1024));
}

void X11ClipboardReader::finishTransfer(Bytes bytes)
{
    const int format = m_transfer.format;
    m_transfer = {};
    if (m_phase == Phase::listing) {
        nameTargets(format == 32 ? bytes : std::nullopt);
        return;
    }
    if (m_phase != Phase::reading)
        return;
    if (bytes)
        m_bytesRead += bytes->size();
    m_read.insert(m_queue.at(m_next++), std::move(bytes));
    readNext();
}

// --- The target list ---

void X11ClipboardReader::nameTargets(const Bytes &list)
{
    m_offered.clear();
    m_targetAtoms.clear();
    if (list) {
        const qsizetype count = list->size() / 4;
        m_offered.reserve(count);
        QSet<quint32> seen;
        for (qsizetype i = 0; i < count; ++i) {
            quint32 atom = 0;
            std::memcpy(&atom, list->constData() + 4 * i, sizeof atom);
            if (atom != XCB_ATOM_NONE && !seen.contains(atom)) {
                seen.insert(atom);
                m_offered.append(atom);
            }
        }
    }
    // Every unknown name asked for at once; the answers come back in order.
    if (m_atomNames.size() > 20000)
        m_atomNames.clear();
    for (const quint32 atom : std::as_const(m_offered)) {
        if (!m_atomNames.contains(atom))
            m_nameReplies.append({atom, xcb_get_atom_name(m_connection, atom).sequence});
    }
    m_phase = m_nameReplies.isEmpty() ? Phase::named : Phase::naming;
    xcb_flush(m_connection);
    answered();
    m_drainTimer.start();
}

void X11ClipboardReader::finishListing()
{
    QStringList targets;
    targets.reserve(m_offered.size());
    for (const quint32 atom : std::as_const(m_offered)) {
        const auto name = m_atomNames.constFind(atom);
        if (name == m_atomNames.cend() || name->isEmpty())
            continue;
        targets.append(*name);
        m_targetAtoms.insert(*name, atom);
    }
    m_offered.clear();
    m_phase = Phase::idle;
    m_answerTimer.stop();
    // Until the caller asks for bytes (usually at once), nothing is outstanding.
    const TargetsHandler done = std::exchange(m_targetsDone, {});
    done(targets);
}
