// The capture engine on a private Xvfb, polled by its own timer as in the program:
// - a poll that finds no change;
// - from another program's copy to the stored entry, for 200 copies at random
//   intervals, a 10 MiB text and a 6 MB PNG (sent through INCR in xclip's 1 MiB
//   chunks), with the longest time the event loop went without turning meanwhile
//   and how much of the time the read took;
// - step by step, the work such a copy makes once its bytes are read;
// - the engine with its history list model (1000 entries) at rest in a process of
//   its own: CPU used and wake-ups over 60 s, from /proc/PID/task/*/schedstat.
// One line per figure, its goal beside it; /proc/loadavg at the start and the end.
// --large: the large copies alone.

#include "benchreport.h"
#include "support/guiheartbeat.h"
#include "support/noisepng.h"
#include "support/x11captureengine.h"
#include "support/xvfbsession.h"

#include "app/processheap.h"
#include "core/clipboardmanager.h"
#include "core/settings.h"
#include "history/clipboarditempublisher.h"
#include "history/clipboarditemviewmodel.h"
#include "history/clipboardviewmodel.h"
#include "history/historywindowscope.h"
#include "history/searchmanager.h"
#include "history/searchviewmodel.h"
#include "platform/qt/qsettingsbackend.h"
#include "platform/qt/qtlocalkeymonitor.h"
#include "platform/qt/sqlitemodelcontext.h"
#include "platform/x11/x11hotkeyregistrar.h"
#include "platform/x11/x11pasteboard.h"
#include "preview/snipwise/snipwisemanager.h"
#include "vocabulary/pasteboardtype.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

namespace {

using Engine = X11CaptureEngine;
using Targets = QList<std::pair<QString, QByteArray>>;

constexpr int xclipChunkBytes = 1024 * 1024 - 1;
constexpr qint64 stallGoalMs = 50;
const char idleChildSwitch[] = "--idle-capture-child";

qint64 monotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Runs the event loop for a while, or until the condition holds.
bool spin(int timeoutMs, const std::function<bool()> &done = [] { return false; })
{
    QEventLoop loop;
    QTimer check;
    check.setInterval(2);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start();
    if (!done())
        loop.exec();
    return done();
}

const char *verdict(double value, double goal)
{
    return value <= goal ? "met" : "MISSED";
}

// When the engine has stored each new entry (its write committed).
struct StoreClock
{
    explicit StoreClock(Engine &engine)
    {
        engine.subscriber.written = [this](const ClipboardItemPtr &) { storedAt.push_back(monotonicNs()); };
        QObject::connect(&engine.pasteboard, &Pasteboard::changed, &engine.subscriber,
                         [this] { readAt.push_back(monotonicNs()); });
    }
    std::vector<qint64> storedAt;
    std::vector<qint64> readAt; // the content of a change read whole
};

struct Copy
{
    double latencyMs = 0;
    double readMs = 0; // of the latency, until the content was read whole
    qint64 longestGapMs = 0;
    qint64 longestOwnGapMs = 0; // without the waits for a processor
};

// One copy by a program of its own; the time from its taking the clipboard to the stored entry.
std::optional<Copy> copyOnce(StoreClock &clock, const QString &folder, const Targets &targets, int chunkBytes,
                             int serial)
{
    RawClipboardOwner::Options options;
    options.chunkBytes = chunkBytes;
    options.takenAtFile = folder + QStringLiteral("/taken-%1").arg(serial);
    const size_t before = clock.storedAt.size();
    const pid_t owner = XvfbSession::current().startRawClipboardOwner(targets, options);
    if (owner <= 0)
        return std::nullopt;
    GuiHeartbeat heartbeat;
    if (!heartbeat.runUntil([&] { return clock.storedAt.size() > before; }, 20000)) {
        std::fprintf(stderr, "copy %d was not stored\n", serial);
        return std::nullopt;
    }
    Copy copy;
    copy.longestGapMs = heartbeat.longestGapMs();
    copy.longestOwnGapMs = heartbeat.longestOwnGapMs();
    QFile taken(options.takenAtFile);
    if (!taken.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 takenAt = taken.readAll().toLongLong();
    copy.latencyMs = double(clock.storedAt.back() - takenAt) / 1e6;
    copy.readMs = clock.readAt.empty() ? 0 : double(clock.readAt.back() - takenAt) / 1e6;
    return copy;
}

void reapOwners(QList<pid_t> &owners)
{
    owners.removeIf([](pid_t pid) { return !XvfbSession::current().isRunning(pid); });
}

bool benchCopies(StoreClock &clock, const QString &folder)
{
    const int copies = 200;
    QRandomGenerator random(20261214);
    std::vector<double> latencies;
    QList<pid_t> owners;
    for (int i = 0; i < copies; ++i) {
        spin(int(random.bounded(300, 1200))); // a person copying now and then
        const QByteArray text = QByteArray("bench copy ") + QByteArray::number(i) + ' '
            + QByteArray::number(random.generate());
        const auto copy = copyOnce(clock, folder, {{QStringLiteral("UTF8_STRING"), text}}, 0, i);
        if (!copy)
            return false;
        latencies.push_back(copy->latencyMs);
        reapOwners(owners);
    }
    const double median = BenchReport::percentile(latencies, 0.5);
    const double p90 = BenchReport::percentile(latencies, 0.9);
    std::printf("copy to stored, %d copies 0.3-1.2 s apart: median %.1f ms (goal <= 40: %s), p90 %.1f ms "
                "(goal <= 60: %s), longest %.1f ms\n",
                copies, median, verdict(median, 40), p90, verdict(p90, 60), BenchReport::percentile(latencies, 1.0));
    return true;
}

bool benchLarge(StoreClock &clock, const QString &folder, const char *what, const QString &target,
                const std::vector<QByteArray> &payloads, double goalMs)
{
    std::vector<double> latencies;
    std::vector<double> gaps;
    std::vector<double> ownGaps;
    std::vector<double> reads;
    int serial = 1000 + int(clock.storedAt.size());
    for (const QByteArray &payload : payloads) {
        spin(500);
        const auto copy = copyOnce(clock, folder, {{target, payload}}, xclipChunkBytes, serial++);
        if (!copy)
            return false;
        latencies.push_back(copy->latencyMs);
        gaps.push_back(double(copy->longestGapMs));
        ownGaps.push_back(double(copy->longestOwnGapMs));
        reads.push_back(copy->readMs);
    }
    const double median = BenchReport::percentile(latencies, 0.5);
    const double longestGap = BenchReport::percentile(gaps, 1.0);
    std::printf("copy to stored, %s through INCR: %.0f ms (median of %zu; goal <= %.0f: %s); longest event-loop "
                "stall %.0f ms (median %.0f; goal <= %lld: %s), %.0f ms of it our own (not waiting for a processor)\n",
                what, median, latencies.size(), goalMs, verdict(median, goalMs), longestGap, BenchReport::percentile(gaps, 0.5),
                stallGoalMs, verdict(longestGap, double(stallGoalMs)), BenchReport::percentile(ownGaps, 1.0));
    std::printf("  of which the read through INCR until the content was whole: median %.0f ms\n",
                BenchReport::percentile(reads, 0.5));
    return true;
}

// --- At rest, in a process of its own ---

struct TaskTimes
{
    qint64 cpuNs = 0;
    qint64 slices = 0;
    QString name;
};

std::map<QString, TaskTimes> sampleTasks(pid_t pid)
{
    std::map<QString, TaskTimes> tasks;
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(base + QLatin1Char('/') + tid + QStringLiteral("/schedstat"));
        QFile comm(base + QLatin1Char('/') + tid + QStringLiteral("/comm"));
        if (!stat.open(QIODevice::ReadOnly) || !comm.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
        if (fields.size() < 3)
            continue;
        tasks[tid] = TaskTimes{fields.at(0).toLongLong(), fields.at(2).toLongLong(),
                               QString::fromUtf8(comm.readAll().trimmed())};
    }
    return tasks;
}

qint64 processTicks(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime, fields 14 and 15 of the line (11 and 12 after the name).
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : 0;
}

bool benchIdle(const QString &folder)
{
    const QString readyFile = folder + QStringLiteral("/idle-ready");
    const pid_t child = XvfbSession::current().start(
        {QCoreApplication::applicationFilePath(), QString::fromLatin1(idleChildSwitch), folder, readyFile});
    const auto childSays = [&readyFile](const QByteArray &word) {
        QFile file(readyFile);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(word);
    };
    if (child <= 0 || !spin(60000, [&] { return childSays("listening"); })) {
        std::fprintf(stderr, "the idle capture process did not start\n");
        return false;
    }
    // One copy first, so that what a copy sets going has had its turn.
    const pid_t owner = XvfbSession::current().startRawClipboardOwner(
        {{QStringLiteral("UTF8_STRING"), "one copy before the rest"}});
    if (owner <= 0 || !spin(20000, [&] { return childSays("stored"); })) {
        std::fprintf(stderr, "the idle capture process did not store the copy\n");
        return false;
    }
    spin(3000); // the trim half a second later, the search delivery

    const int seconds = 60;
    const std::map<QString, TaskTimes> before = sampleTasks(child);
    const qint64 ticksBefore = processTicks(child);
    spin(seconds * 1000);
    const std::map<QString, TaskTimes> after = sampleTasks(child);
    const qint64 ticks = processTicks(child) - ticksBefore;

    qint64 cpuNs = 0;
    qint64 slices = 0;
    QStringList busy;
    for (const auto &[tid, end] : after) {
        const auto start = before.find(tid);
        const TaskTimes begin = start != before.end() ? start->second : TaskTimes{};
        const qint64 taskCpu = end.cpuNs - begin.cpuNs;
        const qint64 taskSlices = end.slices - begin.slices;
        cpuNs += taskCpu;
        slices += taskSlices;
        if (taskSlices > 0)
            busy << QStringLiteral("%1 %2 wake-ups %3 ms").arg(end.name).arg(taskSlices).arg(double(taskCpu) / 1e6, 0, 'f', 2);
    }
    const double percent = double(cpuNs) / (seconds * 1e9) * 100;
    std::printf("at rest with 1000 entries, %d s: CPU %.4f %% of a core (goal <= 0.03: %s; %.1f ms; %lld ticks of "
                "10 ms in /proc/PID/stat), %.2f wake-ups per second; %lld threads%s%s\n",
                seconds, percent, verdict(percent, 0.03), double(cpuNs) / 1e6, ticks, double(slices) / seconds,
                qint64(after.size()), busy.isEmpty() ? "" : ", active: ", qPrintable(busy.join(QStringLiteral(", "))));
    XvfbSession::current().stop(owner);
    XvfbSession::current().stop(child);
    return true;
}

struct Scope : HistoryWindowScope
{
    bool isHistoryWindow(QWindow *) const override { return false; }
};

// The capture engine and the history list model of the program, on the real
// clipboard and store, left alone once a copy has gone through.
int idleChild(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString readyFile = QString::fromLocal8Bit(argv[3]);
    const auto say = [&readyFile](const QByteArray &word) {
        QFile file(readyFile);
        if (file.open(QIODevice::Append))
            file.write(word + '\n');
    };

    auto opened = SqliteModelContext::openContext(folder + QStringLiteral("/idle.sqlite"));
    if (!opened)
        return 3;
    for (int i = 0; i < 1000; ++i) {
        const QByteArray text = QByteArray("stored entry number ") + QByteArray::number(i);
        (*opened)->insert(std::make_shared<ClipboardItem>(ItemData{{PasteboardType::string, text}}, std::nullopt,
                                                          std::nullopt, QDateTime::currentDateTimeUtc().addSecs(i - 1000)));
    }
    (*opened)->save();

    X11CapturePlatform platform(folder);
    CaptureCollaborators capture(platform.workspace, platform.backend, std::move(opened.value()));
    DeniedPermissions permissions;
    X11Pasteboard pasteboard(*QGuiApplication::clipboard());
    const std::unique_ptr<ClipboardManager> owned = capture.makeManager(permissions, pasteboard);
    ClipboardManager &manager = *owned;
    Settings &settings = capture.settings;
    QtLocalKeyMonitor keys;
    SearchViewModel search(settings);
    SearchManager searchManager(settings);
    SnipwiseManager snipwise(SnipwiseManager::standardDetectors());
    QSettingsBackend hotKeyStore(folder + QStringLiteral("/idle-hotkeys.ini"));
    X11HotKeyRegistrar hotKeys(hotKeyStore);
    Scope scope;
    settings.set(SettingsKeys::historySize, 1000);
    ClipboardViewModel model({keys, manager, ClipboardItemPublisher::of(manager), capture.provider, search,
                              searchManager, snipwise, settings, capture.notifications, hotKeys, platform.workspace,
                              scope});
    QObject::connect(&manager, &ClipboardManager::newItem, &model, [&say] { say("stored"); }, Qt::QueuedConnection);
    manager.startListening();
    say("listening");
    return app.exec();
}

// The work a large copy sets going on the GUI thread once its bytes are read, step
// by step as the capture and the history list do it, on the program's store.
void benchPhases(Engine &engine, const char *what, const QString &type, const QByteArray &payload)
{
    QElapsedTimer clock;
    const auto lap = [&clock] {
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        return ms;
    };
    clock.start();
    double blankCheck = 0;
    if (type == PasteboardType::string) {
        (void)X11Pasteboard::isBlankUtf8(payload);
        blankCheck = lap();
    }
    lap();
    auto item = std::make_shared<ClipboardItem>(ItemData{{type, payload}}, std::nullopt, std::nullopt,
                                                QDateTime::currentDateTimeUtc());
    const double entry = lap();
    ModelContext &context = engine.provider.context();
    (void)context.fetchByHashedData(item->hashedData());
    const double lookup = lap();
    double written = -1;
    QElapsedTimer writeClock;
    writeClock.start();
    context.storeNew({}, item, [&](const Status &) { written = double(writeClock.nsecsElapsed()) / 1e6; });
    const double store = lap();
    spin(20000, [&] { return written >= 0; });
    lap();
    SnipwiseManager snipwise(SnipwiseManager::standardDetectors());
    const ClipboardItemViewModel::Services services{engine.manager, snipwise, engine.settings, context,
                                                    engine.workspace};
    lap();
    auto viewModel = std::make_shared<ClipboardItemViewModel>(item, services);
    const double listEntry = lap();
    std::printf("after the read of a %s: blank check %.1f ms, entry and digest %.1f ms, duplicate lookup %.1f ms, "
                "store write handed over %.1f ms (committed %.1f ms later, off the GUI thread), list entry (text, "
                "recognisers) %.1f ms\n",
                what, blankCheck, entry, lookup, store, written, listEntry);
    std::fflush(stdout);
    (void)context.remove(item);
}

// largeOnly: the large copies alone (--large), for looking into them.
int runBenchmarks(bool largeOnly)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    BenchReport::loadAverage("start");
    Engine engine(folder.path());

    // A poll without change.
    {
        const int calls = 20'000'000;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < calls; ++i)
            engine.manager.checkForChanges();
        std::printf("poll without change: %.2f ns per call\n", double(clock.nsecsElapsed()) / calls);
    }

    StoreClock clock(engine);
    engine.manager.startListening();
    if (!largeOnly && !benchCopies(clock, folder.path()))
        return 1;

    std::vector<QByteArray> texts;
    std::vector<QByteArray> pngs;
    for (int run = 0; run < 5; ++run) {
        QByteArray text(10 * 1024 * 1024, 'a');
        for (qsizetype i = 0; i < text.size(); i += 64)
            text[i] = '\n';
        text[0] = char('A' + run); // a new entry every run, not a duplicate
        texts.push_back(text);
        pngs.push_back(noisePng(1500, 1000, quint32(run + 1)));
    }
    for (int run = 0; run < 3; ++run) {
        benchPhases(engine, "10 MiB text", PasteboardType::string, texts.at(size_t(run)) + QByteArray::number(run));
        benchPhases(engine, "6 MB PNG", PasteboardType::png, pngs.at(size_t(run)) + QByteArray::number(run));
    }
    if (!benchLarge(clock, folder.path(), "10 MiB text", QStringLiteral("UTF8_STRING"), texts, 300))
        return 1;
    const QString pngLabel = QStringLiteral("%1 MB PNG").arg(double(pngs.front().size()) / 1e6, 0, 'f', 1);
    if (!benchLarge(clock, folder.path(), qPrintable(pngLabel), QStringLiteral("image/png"), pngs, 200))
        return 1;

    if (!largeOnly && !benchIdle(folder.path()))
        return 1;
    BenchReport::loadAverage("end");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The heap layout of the program, whose capture this measures.
    ProcessHeap::shareOneHeap();
    if (argc > 1 && std::strcmp(argv[1], idleChildSwitch) == 0)
        return idleChild(argc, argv);
    XvfbSession::Options options;
    options.windowManager = false;
    return XvfbSession::main(argc, argv, options, [](int appArgc, char **appArgv) {
        QApplication app(appArgc, appArgv);
        return runBenchmarks(app.arguments().contains(QStringLiteral("--large")));
    });
}
