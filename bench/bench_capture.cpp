// The capture engine on a private Xvfb: the cost of a poll that finds no change, and
// the time from a change to the stored entry for a 10 MiB text and a 6 MB PNG offered
// by xclip. One line per figure.

#include "benchreport.h"
#include "support/x11captureengine.h"
#include "support/xvfbsession.h"

#include "core/clipboardmanager.h"
#include "core/notifications.h"
#include "core/settings.h"
#include "vocabulary/pasteboardtype.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Engine = X11CaptureEngine;

QByteArray noisePng(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100); // stored, not deflated: noise does not shrink anyway
    return bytes;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Timing
{
    double pollMs = 0;   // the poll that reads, digests and publishes
    double storedMs = 0; // until the entry is in the store
};

// One copy by xclip; the engine is polled by hand once the change has arrived.
std::optional<Timing> captureOnce(Engine &engine, const QString &folder, const QString &target,
                                  const QByteArray &bytes, int serial)
{
    const QString path = folder + QStringLiteral("/offer-%1").arg(serial);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return std::nullopt;
    file.close();

    const qint64 before = engine.pasteboard.changeCount();
    const pid_t owner = XvfbSession::current().start({QStringLiteral("xclip"), QStringLiteral("-quiet"),
                                                       QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                       QStringLiteral("-t"), target, QStringLiteral("-i"), path});
    QElapsedTimer wait;
    wait.start();
    while (engine.pasteboard.changeCount() == before && wait.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (engine.pasteboard.changeCount() == before)
        return std::nullopt;

    QSignalSpy published(&engine.manager, &ClipboardManager::newItem);
    // Connected after the subscriber: delivered right after its insert.
    QElapsedTimer clock;
    Timing timing;
    bool stored = false;
    QObject receiver;
    QObject::connect(&engine.manager, &ClipboardManager::newItem, &receiver, [&] {
        timing.storedMs = clock.nsecsElapsed() / 1e6;
        stored = true;
    }, Qt::QueuedConnection);
    clock.start();
    engine.manager.checkForChanges();
    timing.pollMs = clock.nsecsElapsed() / 1e6;
    if (published.size() != 1)
        return std::nullopt;
    while (!stored && clock.elapsed() < 20000)
        QCoreApplication::processEvents();
    if (!stored)
        return std::nullopt;

    XvfbSession::current().stop(owner);
    // The owner's exit is one more change: let the engine see it before the next round.
    wait.restart();
    while (wait.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    engine.manager.checkForChanges();
    return timing;
}

int runBenchmarks()
{
    BenchReport::loadAverage("start");
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    Engine engine(folder.path());

    // A poll without change.
    {
        const int calls = 20'000'000;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < calls; ++i)
            engine.manager.checkForChanges();
        std::printf("poll without change: %.2f ns per call (goal none set)\n", double(clock.nsecsElapsed()) / calls);
    }

    const int runs = 5;
    QByteArray text(10 * 1024 * 1024, 'a');
    for (qsizetype i = 0; i < text.size(); i += 64)
        text[i] = '\n';
    std::vector<double> textPoll, textStored;
    for (int run = 0; run < runs; ++run) {
        text[0] = char('A' + run); // a new entry every run, not a duplicate
        const auto timing = captureOnce(engine, folder.path(), QStringLiteral("UTF8_STRING"), text, run);
        if (!timing) {
            std::fprintf(stderr, "the 10 MiB text was not captured\n");
            return 1;
        }
        textPoll.push_back(timing->pollMs);
        textStored.push_back(timing->storedMs);
    }
    std::printf("capture of a 10 MiB text offered by xclip: %.1f ms (median of %d; the poll alone %.1f ms) (goal <= 300 ms)\n",
                median(textStored), runs, median(textPoll));

    std::vector<QByteArray> pngs;
    std::vector<double> pngPoll, pngStored;
    for (int run = 0; run < runs; ++run) {
        pngs.push_back(noisePng(1500, 1000, quint32(run + 1))); // a new entry every run
    }
    for (int run = 0; run < runs; ++run) {
        const auto timing = captureOnce(engine, folder.path(), QStringLiteral("image/png"), pngs[size_t(run)], 100 + run);
        if (!timing) {
            std::fprintf(stderr, "the PNG was not captured\n");
            return 1;
        }
        pngPoll.push_back(timing->pollMs);
        pngStored.push_back(timing->storedMs);
    }
    std::printf("capture of a %.1f MB PNG offered by xclip: %.1f ms (median of %d; the poll alone %.1f ms) (goal <= 300 ms)\n",
                pngs.front().size() / 1e6, median(pngStored), runs, median(pngPoll));
    BenchReport::loadAverage("end");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    XvfbSession::Options options;
    options.windowManager = false;
    return XvfbSession::main(argc, argv, options, [](int appArgc, char **appArgv) {
        QApplication app(appArgc, appArgv);
        return runBenchmarks();
    });
}
