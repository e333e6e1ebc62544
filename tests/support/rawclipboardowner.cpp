/*
 * Drives the far side of an X clipboard transfer for tests. On the test side, arguments() builds
 * the helper's command line and servedTargets() reads back its request log. In the helper process,
 * run() parses that command line and loads each target's bytes from its file. It then takes
 * CLIPBOARD on an input-only window and answers SelectionRequest events until a SelectionClear
 * arrives. Data larger than the chunk size is sent through INCR: each transfer's state lives in a
 * map keyed by requestor window and property, and it advances one chunk per PropertyNotify
 * deletion.
 */
#include "rawclipboardowner.h"

#include <QFile>
#include <QHash>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

// Returns XCB_ATOM_NONE when no reply comes back; std::free accepts the null reply.
xcb_atom_t intern(xcb_connection_t *c, const QByteArray &name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// State of one INCR transfer: the bytes, the target's type atom, the offset of the next unsent
// byte and the number of chunks sent so far.
struct Transfer
{
    QByteArray data;
    xcb_atom_t type = XCB_ATOM_NONE;
    qsizetype offset = 0;
    int chunks = 0;
};

} // namespace

// An option left at its default adds no flag. "--" must come last, because run() treats everything
// after it as target/file pairs and stops parsing there.
QStringList RawClipboardOwner::arguments(const QList<std::pair<QString, QString>> &targetFiles, const Options &options)
{
    QStringList argv;
    if (!options.servedLog.isEmpty())
        argv << QStringLiteral("--log") << options.servedLog;
    if (options.stopAfterTaking)
        argv << QStringLiteral("--stop-after-taking");
    if (!options.stopWhenAskedFor.isEmpty())
        argv << QStringLiteral("--stop-when-asked") << options.stopWhenAskedFor;
    if (options.chunkBytes > 0)
        argv << QStringLiteral("--chunk") << QString::number(options.chunkBytes);
    if (options.exitAfterChunks > 0)
        argv << QStringLiteral("--exit-after-chunks") << QString::number(options.exitAfterChunks);
    if (!options.takenAtFile.isEmpty())
        argv << QStringLiteral("--taken-at") << options.takenAtFile;
    argv << QStringLiteral("--");
    for (const auto &[target, file] : targetFiles)
        argv << target << file;
    return argv;
}

// A missing log gives an empty list, and blank lines are dropped.
QStringList RawClipboardOwner::servedTargets(const QString &servedLog)
{
    QFile file(servedLog);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int RawClipboardOwner::run(const QStringList &arguments)
{
    Options options;
    QList<std::pair<QByteArray, QByteArray>> offered; // target name → bytes
    // Flags that take a value consume the next argument; unrecognised arguments are skipped.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        const QString next = i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
        if (arg == QLatin1String("--log")) {
            options.servedLog = next;
            ++i;
        } else if (arg == QLatin1String("--stop-after-taking")) {
            options.stopAfterTaking = true;
        } else if (arg == QLatin1String("--stop-when-asked")) {
            options.stopWhenAskedFor = next;
            ++i;
        } else if (arg == QLatin1String("--chunk")) {
            options.chunkBytes = next.toInt();
            ++i;
        } else if (arg == QLatin1String("--exit-after-chunks")) {
            options.exitAfterChunks = next.toInt();
            ++i;
        } else if (arg == QLatin1String("--taken-at")) {
            options.takenAtFile = next;
            ++i;
        } else if (arg == QLatin1String("--")) {
            // Reads arguments in pairs, so a trailing unpaired argument is ignored; an unreadable
            // file ends the helper with 2. For example, "-- UTF8_STRING a.txt" offers one target.
            for (qsizetype j = i + 1; j + 1 < arguments.size(); j += 2) {
                QFile file(arguments.at(j + 1));
                if (!file.open(QIODevice::ReadOnly))
                    return 2;
                offered.append({arguments.at(j).toUtf8(), file.readAll()});
            }
            break;
        }
    }

    // Exit codes: 2 for an unreadable data file, 3 when there is no display connection, 4 when
    // ownership was not obtained, and 0 after losing the clipboard.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 3;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t window = xcb_generate_id(c);
    // A 1x1 input-only window that serves only as the selection owner's identity.
    xcb_create_window(c, 0, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    const xcb_atom_t clipboard = intern(c, "CLIPBOARD");
    const xcb_atom_t targetsAtom = intern(c, "TARGETS");
    const xcb_atom_t incr = intern(c, "INCR");
    QHash<xcb_atom_t, qsizetype> offeredIndex;
    // TARGETS comes first, then the offered atoms in argument order. If a name is repeated, its
    // atom appears twice in the list and the later file's bytes are served.
    std::vector<xcb_atom_t> targetList{targetsAtom};
    for (qsizetype i = 0; i < offered.size(); ++i) {
        const xcb_atom_t atom = intern(c, offered.at(i).first);
        offeredIndex.insert(atom, i);
        targetList.push_back(atom);
    }

    // The time is read just before ownership is requested, so the file holds a moment no later
    // than the take.
    timespec takenAt{};
    ::clock_gettime(CLOCK_MONOTONIC, &takenAt);
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    // SetSelectionOwner has no reply, so ownership is confirmed by reading the owner back.
    const bool owning = owner && owner->owner == window;
    std::free(owner);
    if (!owning)
        return 4;
    if (!options.takenAtFile.isEmpty()) {
        QFile file(options.takenAtFile);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::number(qint64(takenAt.tv_sec) * 1000000000 + takenAt.tv_nsec));
    }
    // SIGSTOP freezes the helper while it holds the clipboard, so requests go unanswered until the
    // test resumes it.
    if (options.stopAfterTaking)
        ::raise(SIGSTOP);

    // The log is opened in append mode, so entries accumulate if the same log path is reused.
    FILE *log = options.servedLog.isEmpty() ? nullptr : std::fopen(QFile::encodeName(options.servedLog), "a");
    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers;

    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        // Masking with 0x7f clears the bit that marks events sent through SendEvent, so those are
        // handled like server-generated ones.
        const uint8_t type = event->response_type & 0x7f;
        // SelectionClear means another client took the clipboard; the loop ends and the helper
        // exits with 0.
        if (type == XCB_SELECTION_CLEAR) {
            std::free(event);
            break;
        }
        if (type == XCB_SELECTION_REQUEST) {
            const auto *request = reinterpret_cast<xcb_selection_request_event_t *>(event);
            // A request with no property is answered in a property named after the target.
            xcb_atom_t property = request->property != XCB_ATOM_NONE ? request->property : request->target;
            const qsizetype index = offeredIndex.value(request->target, -1);
            // The name to log: "?" marks a target that was not offered.
            const QByteArray name = request->target == targetsAtom ? QByteArray("TARGETS")
                : index >= 0                                       ? offered.at(index).first
                                                                   : QByteArray("?");
            if (log) {
                std::fprintf(log, "%s\n", name.constData());
                std::fflush(log);
            }
            // Stops before answering, so the requestor is left waiting with no SelectionNotify.
            if (!options.stopWhenAskedFor.isEmpty() && name == options.stopWhenAskedFor.toUtf8())
                ::raise(SIGSTOP);

            if (request->target == targetsAtom) {
                // TARGETS is answered as a 32-bit ATOM list holding one more entry than there are
                // offered targets.
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
                                    uint32_t(targetList.size()), targetList.data());
            } else if (index >= 0) {
                const QByteArray &data = offered.at(index).second;
                // For example, with chunkBytes 4 and 10 bytes, the INCR property carries 10, then
                // chunks of 4, 4 and 2 follow, then an empty one.
                if (options.chunkBytes > 0 && data.size() > options.chunkBytes) {
                    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    // Listening for PropertyChange on the requestor's window lets the helper see
                    // the deletions that ask for the next chunk.
                    xcb_change_window_attributes(c, request->requestor, XCB_CW_EVENT_MASK, &events);
                    const uint32_t size = uint32_t(data.size());
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, incr, 32, 1, &size);
                    // The map key keeps transfers to different windows or properties apart; a new
                    // request with the same key replaces the old transfer.
                    transfers[{request->requestor, property}] = Transfer{data, request->target, 0, 0};
                } else {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, request->target, 8,
                                        uint32_t(data.size()), data.constData());
                }
            } else {
                // A notify carrying no property tells the requestor the target is refused.
                property = XCB_ATOM_NONE;
            }
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request->time;
            notify.requestor = request->requestor;
            notify.selection = request->selection;
            notify.target = request->target;
            notify.property = property;
            // With an empty event mask, X delivers the event to the client that created the
            // requestor window.
            xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
            xcb_flush(c);
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
            const auto found = transfers.find({notify->window, notify->atom});
            // Deleting a tracked property is the requestor's request for the next chunk; all other
            // property events are ignored.
            if (notify->state == XCB_PROPERTY_DELETE && found != transfers.end()) {
                Transfer &transfer = found->second;
                // Sends min(chunkBytes, remaining bytes); once everything is sent this is 0, and
                // the zero-length property ends the INCR transfer.
                const qsizetype size = std::min<qsizetype>(options.chunkBytes, transfer.data.size() - transfer.offset);
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, notify->window, notify->atom, transfer.type, 8,
                                    uint32_t(size), transfer.data.constData() + transfer.offset);
                xcb_flush(c);
                transfer.offset += size;
                if (size == 0) {
                    transfers.erase(found); // that was the closing empty chunk
                } else if (options.exitAfterChunks > 0 && ++transfer.chunks >= options.exitAfterChunks) {
                    ::_exit(0); // mid-transfer, as a crashing owner would
                }
            }
        }
        std::free(event);
    }
    if (log)
        std::fclose(log);
    xcb_disconnect(c);
    return 0;
}
