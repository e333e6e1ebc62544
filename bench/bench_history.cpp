// Start-up load of the history: 1000 stored entries in a real SQLite store, read by
// the history list model as the program does at start (fetch, one view model per
// entry with its recognition, the first search delivery). Timed in parts, median of
// several runs, and the memory the loaded history holds per entry (malloc's in-use
// bytes and the resident set, before and after). Once with text entries only (ten of
// them 1 MB long), once with images among them.
//
// The store file has just been written, so it is read from the file cache: the
// figures leave out a cold disk.

#include "core/clipboardmanaging.h"
#include "core/contextprovider.h"
#include "core/notifications.h"
#include "core/settings.h"
#include "core/systemappbridge.h"
#include "history/clipboardviewmodel.h"
#include "history/historywindowscope.h"
#include "history/searchmanager.h"
#include "history/searchviewmodel.h"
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

constexpr int entryCount = 1000;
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

// What people copy: mostly short prose, some dates, colours and small JSON, a few huge texts.
QString textEntry(QRandomGenerator &random, int i)
{
    if (i % 100 == 50)
        return prose(random, 1 << 20);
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
    int images = 0; // every n-th entry is an image; 0 for none
};

qint64 writeStore(const QString &path, const Fixture &fixture)
{
    Result<std::unique_ptr<SqliteModelContext>> opened = SqliteModelContext::open(path);
    if (!opened)
        diagnostics::fatalError("bench_history: cannot open store: " + opened.error());
    QRandomGenerator random(42);
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
    qint64 bytes = 0;
    for (int i = 0; i < entryCount; ++i) {
        ItemData data;
        if (fixture.images > 0 && i % fixture.images == 5) {
            data.append({PasteboardType::png, pngEntry(random, 640, 400)});
        } else {
            const QByteArray text = textEntry(random, i).toUtf8();
            data.append({PasteboardType::string, text});
            data.append({PasteboardType::utf8PlainText, text});
        }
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Run
{
    double fetchMs = 0;
    double viewModelsMs = 0;
    double constructorMs = 0;
    double firstDeliveryMs = 0;
    double mallocPerEntry = 0;
    double residentPerEntry = 0;
};

class Bench
{
public:
    Bench()
        : bridge(workspace)
        , settings((backend.setValue(QStringLiteral("historySize"), entryCount), backend), bridge)
        , search(settings)
        , searchManager(settings)
        , snipwise(detectors())
        , hotKeys(hotKeyStore)
    {
        // The search field model delivers its first term a moment after it is built;
        // that refresh must not fall into a measured load.
        QEventLoop loop;
        QObject::connect(&search, &SearchViewModel::debouncedSearchTermChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // Fetch and view models alone, on a store nothing else has open.
    void timeParts(const QString &path, Run &run)
    {
        std::unique_ptr<SqliteModelContext> context = openStore(path);
        QElapsedTimer clock;
        clock.start();
        const Result<QList<ClipboardItemPtr>> fetched = context->fetchAll();
        run.fetchMs = clock.nsecsElapsed() / 1e6;
        if (!fetched || fetched->size() != entryCount)
            diagnostics::fatalError(QStringLiteral("bench_history: fetched the wrong number of entries"));

        const ClipboardItemViewModel::Services services{clipboard, snipwise, settings, *context, workspace};
        std::vector<ClipboardItemViewModelPtr> viewModels;
        viewModels.reserve(size_t(entryCount));
        clock.restart();
        for (const ClipboardItemPtr &item : *fetched)
            viewModels.push_back(std::make_shared<ClipboardItemViewModel>(item, services));
        run.viewModelsMs = clock.nsecsElapsed() / 1e6;
    }

    // The program's start: the model loads in its constructor, the results follow.
    void timeLoad(const QString &path, Run &run)
    {
        const qint64 mallocBefore = mallocInUse();
        const qint64 residentBefore = residentBytes();
        auto provider = std::make_unique<ContextProvider>(std::unique_ptr<ModelContext>(openStore(path)));

        QElapsedTimer clock;
        clock.start();
        auto model = std::make_unique<ClipboardViewModel>(ClipboardViewModel::Collaborators{
            keys, clipboard, ClipboardItemPublisher::of(clipboard), *provider, search, searchManager, snipwise,
            settings, notifications, hotKeys, workspace, scope});
        run.constructorMs = clock.nsecsElapsed() / 1e6;

        clock.restart();
        QEventLoop loop;
        QObject::connect(model.get(), &ClipboardViewModel::filteredItemsChanged, &loop, [&] {
            if (model->filteredItems().size() == entryCount)
                loop.quit();
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        if (model->filteredItems().size() != entryCount)
            loop.exec();
        run.firstDeliveryMs = clock.nsecsElapsed() / 1e6;
        if (model->filteredItems().size() != entryCount)
            diagnostics::fatalError(QStringLiteral("bench_history: the first search never delivered"));

        run.mallocPerEntry = double(mallocInUse() - mallocBefore) / entryCount;
        run.residentPerEntry = double(residentBytes() - residentBefore) / entryCount;
        model.reset();
        provider.reset();
        malloc_trim(0);
    }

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

private:
    static std::vector<std::unique_ptr<SnipwiseDetectable>> detectors()
    {
        std::vector<std::unique_ptr<SnipwiseDetectable>> list;
        list.push_back(std::make_unique<DateDetector>(
            [] { return DateDetector::LocaleSettings{QStringLiteral("en_US"), "UTC"}; }));
        list.push_back(std::make_unique<ColorDetector>());
        list.push_back(std::make_unique<JsonDetector>());
        return list;
    }
};

void print(const QString &fixture, const char *figure, double value, const char *unit)
{
    std::printf("history load, %s, %d entries: %s %.2f %s\n", qPrintable(fixture), entryCount, figure, value, unit);
}

} // namespace

// Each fixture runs in a process of its own, so the resident set of one is not
// memory the other freed.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<Fixture> fixtures{{QStringLiteral("text only (ten 1 MB texts)"), 0},
                                        {QStringLiteral("one image in ten (640x400 PNG), ten 1 MB texts"), 10}};
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        for (size_t i = 0; i < fixtures.size(); ++i) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(app.applicationFilePath(), {QString::number(i)});
            if (!child.waitForFinished(600000) || child.exitCode() != 0)
                return 1;
        }
        return 0;
    }

    diagnostics::setSink([](const QString &) {}); // a deinit line per view model
    const Fixture &fixture = fixtures.at(size_t(arguments.at(1).toInt()) % fixtures.size());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history.sqlite"));
    const qint64 contentBytes = writeStore(path, fixture);
    malloc_trim(0);

    Bench bench;
    std::vector<Run> results(runs);
    for (Run &run : results) {
        bench.timeLoad(path, run);
        bench.timeParts(path, run);
    }
    const auto figure = [&results](double Run::*field) {
        std::vector<double> values;
        for (const Run &run : results)
            values.push_back(run.*field);
        return median(values);
    };
    print(fixture.name, "stored content per entry", double(contentBytes) / entryCount / 1024.0, "KiB");
    print(fixture.name, "fetch (median)", figure(&Run::fetchMs), "ms");
    print(fixture.name, "view models with recognition (median)", figure(&Run::viewModelsMs), "ms");
    print(fixture.name, "list model constructor incl. fetch (median)", figure(&Run::constructorMs), "ms");
    print(fixture.name, "first search delivery after constructor (median)", figure(&Run::firstDeliveryMs), "ms");
    print(fixture.name, "malloc in use per entry (median)", figure(&Run::mallocPerEntry) / 1024.0, "KiB");
    // Later loads reuse pages the earlier ones freed: only the first says what a start costs.
    print(fixture.name, "resident set per entry (first load)", results.front().residentPerEntry / 1024.0, "KiB");
    std::fflush(stdout);
    return 0;
}

#include "bench_history.moc"
