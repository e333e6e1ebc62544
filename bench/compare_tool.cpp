// Helpers of bench/compare, one per subcommand:
//   compare_tool fill <store> <texts> <pngs>   store entries as captures would (program stopped)
//   compare_tool png <path> <width> <height>   a PNG of random RGB (does not compress)
//   compare_tool tray <pid>[,<pid>...] <ms>     waits until a window of one of the pids carrying
//                                              _XEMBED_INFO sits in a tray (parent not the
//                                              root); prints CLOCK_MONOTONIC ns of that moment
// Polling in-process at 1 ms: spawning xprop per probe costs about ±20 ms.

#include "platform/qt/sqlitemodelcontext.h"
#include "vocabulary/diagnostics.h"
#include "vocabulary/pasteboardtype.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Random bytes give PNG nothing to compress, so the file stays near width × height × 3 bytes. Each
// scanline takes width * 3 / 4 random 32-bit words: for a width of 1920 that is 1440 words, or
// 5760 bytes, the whole 1920 × 3 byte row.
QByteArray noisePng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), width * 3 / 4);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Entries go in as if captured one second apart, texts first, ending about now. Diagnostics are
// silenced so only the tool's own errors print. Returns 1 when the store cannot be opened or any
// insert fails, else 0.
int fill(const QString &path, int texts, int pngs)
{
    diagnostics::setSink([](const QString &) {});
    auto opened = SqliteModelContext::open(path);
    if (!opened) {
        std::fprintf(stderr, "cannot open the store: %s\n", qPrintable(opened.error()));
        return 1;
    }
    SqliteModelContext &store = *opened.value();
    // For 3 texts and 2 PNGs, the entries are stamped now−5 s through now−1 s, in insertion order.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-(texts + pngs));
    int serial = 0;
    const auto add = [&](const QString &type, const QByteArray &bytes) {
        auto item = std::make_shared<ClipboardItem>(ItemData{{type, bytes}}, std::nullopt, std::nullopt,
                                                    start.addSecs(serial++));
        return bool(store.insert(item));
    };
    const QByteArray words = "the quick brown fox jumps over the lazy dog while a clipboard manager keeps notes ";
    for (int i = 0; i < texts; ++i) {
        // Lengths run from 100 to 200, since bounded(101) gives 0 to 100. The source is at least 9
        // + 3 × 82 = 255 bytes, so left() always cuts it to exactly that length.
        const int length = 100 + int(QRandomGenerator::global()->bounded(101));
        const QByteArray text = (QByteArray("entry ") + QByteArray::number(i) + ": " + words.repeated(3)).left(length);
        if (!add(PasteboardType::utf8PlainText, text))
            return 1;
    }
    for (int i = 0; i < pngs; ++i) {
        if (!add(PasteboardType::png, noisePng(1920, 1080)))
            return 1;
    }
    return 0;
}

// Interns the name, creating it if absent, and gives XCB_ATOM_NONE when no reply comes. xcb
// allocates the reply with malloc, hence free().
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// Asks for one 32-bit unit at offset 0, of any type. True only when the property exists and holds
// at least 4 bytes; those 4 bytes land in *first when it is given.
bool hasProperty(xcb_connection_t *c, xcb_window_t w, xcb_atom_t property, quint32 *first = nullptr)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
    const bool has = reply && reply->type != XCB_ATOM_NONE && xcb_get_property_value_length(reply) >= 4;
    if (has && first)
        std::memcpy(first, xcb_get_property_value(reply), 4);
    std::free(reply);
    return has;
}

// Depth-first through the tree; true when a docked icon of one of the pids is found.
bool docked(xcb_connection_t *c, xcb_window_t root, xcb_window_t w, const QSet<quint32> &pids, xcb_atom_t xembed,
            xcb_atom_t wmPid)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (!tree)
        return false;
    bool found = false;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        quint32 pid = 0;
        // Windows directly under the root are top-level, not docked, so they never match, but the
        // search still descends into them. A match needs both properties and a listed pid.
        if (w != root && hasProperty(c, children[i], xembed) && hasProperty(c, children[i], wmPid, &pid) && pids.contains(pid))
            found = true;
        else
            found = docked(c, root, children[i], pids, xembed, wmPid);
    }
    // children points into the reply, so the reply is freed only after the loop.
    std::free(tree);
    return found;
}

// Each pid is parsed with toUInt, so a malformed one becomes 0. Rescans the whole tree every
// millisecond. Exit status is 2 without an X connection, 0 with the time printed, and 1 at the
// timeout.
int tray(const QString &pidList, int timeoutMs)
{
    QSet<quint32> pids;
    for (const QString &pid : pidList.split(QLatin1Char(',')))
        pids.insert(pid.toUInt());
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t xembed = atom(c, "_XEMBED_INFO");
    const xcb_atom_t wmPid = atom(c, "_NET_WM_PID");
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (docked(c, root, root, pids, xembed, wmPid)) {
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            // Nanoseconds on CLOCK_MONOTONIC, the clock and scale of Quobble's QA lines, so the
            // two can be subtracted.
            std::printf("%lld\n", qint64(now.tv_sec) * 1000000000 + now.tv_nsec);
            xcb_disconnect(c);
            return 0;
        }
        QThread::usleep(1000);
    }
    xcb_disconnect(c);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 4 && args.at(0) == QLatin1String("fill"))
        return fill(args.at(1), args.at(2).toInt(), args.at(3).toInt());
    if (args.size() == 4 && args.at(0) == QLatin1String("png")) {
        QFile out(args.at(1));
        const QByteArray bytes = noisePng(args.at(2).toInt(), args.at(3).toInt());
        // Returns 0 only when the file opens and every byte is written.
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? 0 : 1;
    }
    if (args.size() == 3 && args.at(0) == QLatin1String("tray"))
        return tray(args.at(1), args.at(2).toInt());
    std::fprintf(stderr, "usage: compare_tool fill <store> <texts> <pngs> | png <path> <w> <h> | tray <pids> <ms>\n");
    return 2;
}
