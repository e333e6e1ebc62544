// Start-up load of the history from a real SQLite store, read by the history list
// model as the program does at start (fetch, one view model per entry with its
// recognition, the first search delivery): 1,000 short texts, 1,000 texts of which
// ten are 1 MB long, 1,000 entries with images among them, and 10,000 short texts.
// Timed in parts, median of several runs, and the memory the loaded history holds
// per entry (malloc's in-use bytes and the resident set): for an ordinary short
// entry, and for a 1 MB text apart.
//
// Each part starts from a trimmed heap, as a fresh process does: memory freed by
// the part before would otherwise be handed out again without a page fault, and
// the part after a trim paid for every page (that made "fetch" alone look slower
// than the constructor that includes it). The store file has just been written,
// so it is read from the file cache: the figures leave out a cold disk.

#include "core/clipboardmanaging.h"
#include "core/contextprovider.h"
#include "core/notifications.h"
#include "core/settings.h"
#include "core/systemappbridge.h"
#include "history/clipboardviewmodel.h"
#include "history/historywindowscope.h"
#include "history/searchmanager.h"
#include "history/searchviewmodel.h"
#include "benchreport.h"
#include "platform/inprocess/memorypasteboard.h"
#include "platform/memory/memoryhotkeyregistrar.h"
#include "platform/memory/memorylocalkeymonitor.h"
#include "platform/memory/memorysettingsbackend.h"
#include "platform/memory/memoryworkspace.h"
#include "platform/qt/sqlitemodelcontext.h"
#include "preview/snipwise/colordetector.h"
#include "preview/snipwise/datedetector.h"
#include "preview/snipwise/jsondetector.h"
#include "preview/snipwise/snipwisemanager.h"
#include "support/manualdebouncetimer.h"
#include "vocabulary/diagnostics.h"
#include "vocabulary/pasteboardtype.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int runs = 5;

// The capture's two streams; nothing is captured while the load is measured.
class IdleClipboard : public QObject, public ClipboardManaging
{
    Q_OBJECT
public:
    void copyToPasteboard(const ClipboardItemPtr &, bool) override {}
    void paste() override {}
    Pasteboard &pasteboard() override { return m_board; }

signals:
    void newItem(ClipboardItemPtr item);
    void duplicateItem(ClipboardItemPtr item);

private:
    MemoryPasteboard m_board;
};

class NoWindows : public HistoryWindowScope
{
public:
    bool isHistoryWindow(QWindow *) const override { return false; }
};

const QStringList words{"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india",
                        "juliet", "kilo", "lima", "mike", "november", "oscar", "papa", "quebec", "romeo"};

QString prose(QRandomGenerator &random, qsizetype size)
{
    QString text;
    text.reserve(size + 16);
    while (text.size() < size)
        text += words.at(random.bounded(int(words.size()))) + u' ';
    text.truncate(size);
    return text;
}

// What people copy: mostly short prose, some dates, colours and small JSON.
QString textEntry(QRandomGenerator &random, int i)
{
    switch (i % 10) {
    case 0: return QStringLiteral("2024-01-%1T10:00:00Z").arg(1 + i % 28, 2, 10, QChar(u'0'));
    case 1: return QStringLiteral("#%1").arg(i * 2654435761u % 0xFFFFFF, 6, 16, QChar(u'0'));
    case 2: return QStringLiteral(R"({"id": %1, "name": "item %1", "tags": ["a", "b"]})").arg(i);
    case 3: return QStringLiteral("https://example.org/page/%1?ref=bench").arg(i);
    default: return prose(random, 40 + random.bounded(400));
    }
}

// Noise compresses badly, so each PNG is about as large as a screenshot of this size.
QByteArray pngEntry(QRandomGenerator &random, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = (x + y) % 7 == 0 ? random.generate() : qRgb(x % 256, y % 256, 128);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Fixture
{
    QString name;
    int entries = 1000;
    bool largeTexts = false; // ten of the entries are 1 MB texts
    int images = 0;          // every n-th entry is an image; 0 for none
};

// The ten large texts sit at entries 50, 150, ... 950.
bool isLarge(const Fixture &fixture, int i)
{
    return fixture.largeTexts && i < 1000 && i % 100 == 50;
}

qint64 writeStore(const QString &path, const Fixture &fixture)
{
    Result<std::unique_ptr<SqliteModelContext>> opened = SqliteModelContext::open(path);
    if (!opened)
        diagnostics::fatalError("bench_history: cannot open store: " + opened.error());
    QRandomGenerator random(42);
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
    qint64 bytes = 0;
    for (int i = 0; i < fixture.entries; ++i) {
        ItemData data;
        if (fixture.images > 0 && i % fixture.images == 5)
            data.append({PasteboardType::png, pngEntry(random, 640, 400)});
        else if (isLarge(fixture, i))
            data.append({PasteboardType::utf8PlainText, prose(random, 1 << 20).toUtf8()});
        else
            data.append({PasteboardType::utf8PlainText, textEntry(random, i).toUtf8()});
        for (const Representation &r : data)
            bytes += r.bytes ? r.bytes->size() : 0;
        auto item = std::make_shared<ClipboardItem>(data, QStringLiteral("org.kde.kate"), std::nullopt,
                                                    base.addSecs(i));
        if (const Status stored = opened.value()->insert(item); !stored)
            diagnostics::fatalError("bench_history: cannot store: " + stored.error());
    }
    return bytes;
}

std::unique_ptr<SqliteModelContext> openStore(const QString &path)
{
    Result<std::unique_ptr<SqliteModelContext>> opened = SqliteModelContext::open(path);
    if (!opened)
        diagnostics::fatalError("bench_history: cannot open store: " + opened.error());
    return std::move(opened.value());
}

qint64 mallocInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

struct Run
{
    double fetchMs = 0;
    double viewModelsMs = 0;
    double constructorMs = 0;
    double firstDeliveryMs = 0;
    double mallocBytes = 0;
    double residentBytes = 0;
};

class Bench
{
public:
    explicit Bench(int entries)
        : m_entries(entries)
        , bridge(workspace)
        , settings((backend.setValue(QStringLiteral("historySize"), entries), backend), bridge)
        , search(settings, makeDebounce())
        , searchManager(settings)
        , snipwise(detectors())
        , hotKeys(hotKeyStore)
    {
        // The search field's first delivery is let pass: it must not fall into a measured load.
        m_debounce->fire();
    }

    // Fetch and view models alone, on a store nothing else has open.
    void timeParts(const QString &path, Run &run)
    {
        std::unique_ptr<SqliteModelContext> context = openStore(path);
        malloc_trim(0);
        QElapsedTimer clock;
        clock.start();
        const Result<QList<ClipboardItemPtr>> fetched = context->fetchAll();
        run.fetchMs = clock.nsecsElapsed() / 1e6;
        if (!fetched || fetched->size() != m_entries)
            diagnostics::fatalError(QStringLiteral("bench_history: fetched the wrong number of entries"));

        const ClipboardItemViewModel::Services services{clipboard, snipwise, settings, *context, workspace};
        std::vector<ClipboardItemViewModelPtr> viewModels;
        viewModels.reserve(size_t(m_entries));
        clock.restart();
        for (const ClipboardItemPtr &item : *fetched)
            viewModels.push_back(std::make_shared<ClipboardItemViewModel>(item, services));
        run.viewModelsMs = clock.nsecsElapsed() / 1e6;
    }

    // The program's start: the model loads in its constructor, the results follow.
    void timeLoad(const QString &path, Run &run)
    {
        auto provider = std::make_unique<ContextProvider>(std::unique_ptr<ModelContext>(openStore(path)));
        malloc_trim(0);
        const qint64 mallocBefore = mallocInUse();
        const qint64 residentBefore = residentBytes();

        QElapsedTimer clock;
        clock.start();
        auto model = std::make_unique<ClipboardViewModel>(ClipboardViewModel::Collaborators{
            keys, clipboard, ClipboardItemPublisher::of(clipboard), *provider, search, searchManager, snipwise,
            settings, notifications, hotKeys, workspace, scope});
        run.constructorMs = clock.nsecsElapsed() / 1e6;

        clock.restart();
        QEventLoop loop;
        QObject::connect(model.get(), &ClipboardViewModel::filteredItemsChanged, &loop, [&] {
            if (model->filteredItems().size() == m_entries)
                loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (model->filteredItems().size() != m_entries)
            loop.exec();
        run.firstDeliveryMs = clock.nsecsElapsed() / 1e6;
        if (model->filteredItems().size() != m_entries)
            diagnostics::fatalError(QStringLiteral("bench_history: the first search never delivered"));

        run.mallocBytes = double(mallocInUse() - mallocBefore);
        run.residentBytes = double(residentBytes() - residentBefore);
        model.reset();
        provider.reset();
    }

private:
    std::unique_ptr<DebounceTimer> makeDebounce()
    {
        auto timer = std::make_unique<ManualDebounceTimer>();
        m_debounce = timer.get();
        return timer;
    }

    static std::vector<std::unique_ptr<SnipwiseDetectable>> detectors()
    {
        std::vector<std::unique_ptr<SnipwiseDetectable>> list;
        list.push_back(std::make_unique<DateDetector>(
            [] { return DateDetector::LocaleSettings{QStringLiteral("en_US"), "UTC"}; }));
        list.push_back(std::make_unique<ColorDetector>());
        list.push_back(std::make_unique<JsonDetector>());
        return list;
    }

    const int m_entries;
    ManualDebounceTimer *m_debounce = nullptr;

public:
    MemoryWorkspace workspace;
    MemorySettingsBackend backend;
    SystemAppBridge bridge;
    Settings settings;
    SearchViewModel search;
    SearchManager searchManager;
    SnipwiseManager snipwise;
    Notifications notifications;
    MemorySettingsBackend hotKeyStore;
    MemoryHotKeyRegistrar hotKeys;
    IdleClipboard clipboard;
    MemoryLocalKeyMonitor keys;
    NoWindows scope;
};

const std::vector<Fixture> fixtures{
    {QStringLiteral("1,000 short texts"), 1000, false, 0},
    {QStringLiteral("1,000 texts, ten of them 1 MB"), 1000, true, 0},
    {QStringLiteral("1,000 entries, one in ten a 640x400 PNG, ten 1 MB texts"), 1000, true, 10},
    {QStringLiteral("10,000 short texts"), 10000, false, 0},
};

// A line the parent reads back (the memory of a whole load), not shown.
const QByteArray mallocMarker = "malloc in use for the whole load: ";

int runFixture(const Fixture &fixture)
{
    diagnostics::setSink([](const QString &) {}); // a deinit line per view model
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history.sqlite"));
    const qint64 contentBytes = writeStore(path, fixture);

    Bench bench(fixture.entries);
    std::vector<Run> results(runs);
    for (Run &run : results) {
        bench.timeLoad(path, run);
        bench.timeParts(path, run);
    }
    const auto median = [&results](double Run::*field) {
        std::vector<double> values;
        for (const Run &run : results)
            values.push_back(run.*field);
        return BenchReport::percentile(values, 0.5);
    };
    const QString prefix = QStringLiteral("history load, ") + fixture.name + QStringLiteral(": ");
    const QString noGoal = QStringLiteral("none set");
    BenchReport::figure(prefix + QStringLiteral("stored content per entry"),
                        double(contentBytes) / fixture.entries / 1024.0, "KiB");
    BenchReport::figure(prefix + QStringLiteral("list model constructor incl. fetch (median)"),
                        median(&Run::constructorMs), "ms", noGoal);
    BenchReport::figure(prefix + QStringLiteral("first search delivery after the constructor (median)"),
                        median(&Run::firstDeliveryMs), "ms", noGoal);
    BenchReport::figure(prefix + QStringLiteral("of which fetch (median)"), median(&Run::fetchMs), "ms");
    BenchReport::figure(prefix + QStringLiteral("of which view models with recognition (median)"),
                        median(&Run::viewModelsMs), "ms");
    BenchReport::figure(prefix + QStringLiteral("malloc in use per entry (median)"),
                        median(&Run::mallocBytes) / fixture.entries / 1024.0, "KiB");
    // Later loads reuse pages the earlier ones freed: only the first says what a start costs.
    BenchReport::figure(prefix + QStringLiteral("resident set per entry (first load)"),
                        results.front().residentBytes / fixture.entries / 1024.0, "KiB");
    std::printf("%s%.0f\n", mallocMarker.constData(), median(&Run::mallocBytes));
    std::fflush(stdout);
    return 0;
}

} // namespace

// Each fixture runs in a process of its own, so the resident set of one is not
// memory the other freed.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 2)
        return runFixture(fixtures.at(size_t(arguments.at(1).toInt()) % fixtures.size()));

    BenchReport::loadAverage("start");
    std::vector<double> loadBytes;
    for (size_t i = 0; i < fixtures.size(); ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(app.applicationFilePath(), {QString::number(i)});
        if (!child.waitForFinished(1200000) || child.exitCode() != 0)
            return 1;
        double bytes = 0;
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith(mallocMarker))
                bytes = line.mid(mallocMarker.size()).toDouble();
            else if (!line.isEmpty())
                std::printf("%s\n", line.constData());
        }
        loadBytes.push_back(bytes);
        std::fflush(stdout);
    }
    // The ten large texts hold what the second load holds beyond 990 short entries of the first.
    const double shortEntry = loadBytes.at(0) / fixtures.at(0).entries;
    BenchReport::figure(QStringLiteral("history load: malloc in use per ordinary short entry"), shortEntry / 1024.0,
                        "KiB");
    BenchReport::figure(QStringLiteral("history load: malloc in use per 1 MB text entry"),
                        (loadBytes.at(1) - 990 * shortEntry) / 10 / (1024.0 * 1024.0), "MiB");
    BenchReport::loadAverage("end");
    return 0;
}

#include "bench_history.moc"
