// Search latency, from the refresh to the delivered results (main thread to main
// thread, one event-loop turn included): p50 and p95 over at least 100 searches per
// cell for 1k, 10k and 100k short entries (plain text, case-sensitive, regular
// expression), and for 1k entries of which ten are 1 MB texts.
// Then the cost of a pathological regular expression that the next keystroke
// replaces: how soon the new results arrive, how long the old workers stay busy,
// and the longest stall of the main thread meanwhile.

#include "benchreport.h"
#include "core/settings.h"
#include "core/systemappbridge.h"
#include "history/searchmanager.h"
#include "platform/memory/memorysettingsbackend.h"
#include "platform/memory/memoryworkspace.h"
#include "support/searchableentry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using Entry = SearchableEntry;
using EntryPtr = std::shared_ptr<Entry>;

const QStringList words{"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india",
                        "juliet", "kilo", "lima", "mike", "november", "oscar", "papa", "quebec", "romeo",
                        "sierra", "tango", "uniform", "victor", "whiskey", "xray", "yankee", "zulu"};
const QStringList apps{"Kate", "Firefox", "Konsole", "LibreOffice Writer", "Thunderbird"};

QString wordsOfSize(QRandomGenerator &random, qsizetype size)
{
    QString text;
    text.reserve(size + 16);
    while (text.size() < size)
        text += words.at(random.bounded(int(words.size()))) + u' ';
    text.truncate(size);
    return text;
}

QList<EntryPtr> shortEntries(int count, qsizetype size)
{
    QRandomGenerator random(7);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<EntryPtr> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(std::make_shared<Entry>(wordsOfSize(random, size), apps.at(i % apps.size()), now.addSecs(-i)));
    return list;
}

// 990 short texts and ten 1 MB texts; with a combining accent at their start, the
// ranges of matches at their end need the walk over user-perceived characters.
QList<EntryPtr> withLargeTexts(bool accented)
{
    QList<EntryPtr> list = shortEntries(990, 200);
    QRandomGenerator random(11);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 10; ++i) {
        QString text = wordsOfSize(random, 1 << 20);
        if (accented)
            text.replace(0, 6, QStringLiteral("cafe\u0301 "));
        text.replace(text.size() - 6, 6, QStringLiteral("needle"));
        list.insert(i * 99, std::make_shared<Entry>(text, std::nullopt, now.addSecs(-i * 99 - 1)));
    }
    return list;
}

struct Harness
{
    Harness() : bridge(workspace), settings(backend, bridge) {}
    MemoryWorkspace workspace;
    MemorySettingsBackend backend;
    SystemAppBridge bridge;
    Settings settings;
};

// Milliseconds from the call to the delivery of the results; `callMs` gets the
// main thread's share at the start (the snapshot).
double timedSearch(SearchManager &manager, const QList<EntryPtr> &items, const QString &term, qsizetype *found,
                   double *callMs = nullptr)
{
    bool done = false;
    QElapsedTimer clock;
    clock.start();
    manager.search(items, term, [&](QList<SearchResult<Entry>> results) {
        done = true;
        if (found)
            *found = results.size();
    });
    if (callMs)
        *callMs = double(clock.nsecsElapsed()) / 1e6;
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return double(clock.nsecsElapsed()) / 1e6;
}

struct Options
{
    bool regex = false;
    bool caseSensitive = false;
};

void latency(Harness &harness, const QString &fixture, const QList<EntryPtr> &items, const QString &term,
             Options options, int runs, const QString &goal)
{
    harness.settings.set(SettingsKeys::searchRegex, options.regex);
    harness.settings.set(SettingsKeys::searchCaseSensitive, options.caseSensitive);
    SearchManager manager(harness.settings);
    qsizetype found = 0;
    timedSearch(manager, items, term, &found); // warm-up
    std::vector<double> times, calls;
    for (int i = 0; i < runs; ++i) {
        double call = 0;
        times.push_back(timedSearch(manager, items, term, &found, &call));
        calls.push_back(call);
    }
    const QString kind = options.regex ? (options.caseSensitive ? QStringLiteral("regex, case-sensitive")
                                                                : QStringLiteral("regex"))
                                       : (options.caseSensitive ? QStringLiteral("case-sensitive")
                                                                : QStringLiteral("plain"));
    std::printf("search %s, %s term \"%s\" (%lld results, %d samples): p50 %.2f ms, p95 %.2f ms%s "
                "(refresh call p95 %.2f ms)\n",
                qPrintable(fixture), qPrintable(kind), qPrintable(term), qlonglong(found), runs,
                BenchReport::percentile(times, 0.5), BenchReport::percentile(times, 0.95),
                goal.isEmpty() ? "" : qPrintable(QStringLiteral(" (goal p95 ") + goal + u')'),
                BenchReport::percentile(calls, 0.95));
    std::fflush(stdout);
}

void pathological(Harness &harness)
{
    harness.settings.set(SettingsKeys::searchRegex, true);
    SearchManager manager(harness.settings);
    QList<EntryPtr> items;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 1000; ++i)
        items.append(std::make_shared<Entry>(QString(3071, u'a') + u'b', std::nullopt, now.addSecs(-i)));

    // Single-entry cost of the pattern, as the engine's limit bounds it.
    {
        SearchManager single(harness.settings, 1);
        const QList<EntryPtr> one{items.first()};
        const double ms = timedSearch(single, one, "(a+)+$", nullptr);
        std::printf("pathological (a+)+$ over one 3 KB entry: %.1f ms\n", ms);
    }

    // A heartbeat on the main thread shows its longest stall.
    QElapsedTimer beat;
    beat.start();
    qint64 last = 0, longestGap = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = beat.nsecsElapsed();
        longestGap = std::max(longestGap, now - last);
        last = now;
    });
    heartbeat.start(1);

    bool oldDelivered = false;
    manager.search<Entry>(items, "(a+)+$", [&](QList<SearchResult<Entry>>) { oldDelivered = true; });
    // Let it run for a while, as between two keystrokes.
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    last = beat.nsecsElapsed();
    longestGap = 0;

    QElapsedTimer clock;
    clock.start();
    QElapsedTimer callTimer;
    callTimer.start();
    bool done = false;
    double deliveredAt = 0;
    manager.search<Entry>(items, "(a+)+$x", [&](QList<SearchResult<Entry>>) {
        done = true;
        deliveredAt = double(clock.nsecsElapsed()) / 1e6;
    });
    const double callMs = double(callTimer.nsecsElapsed()) / 1e6;
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // Idle: the old chunks have returned (the new search is long done by then).
    while (!manager.waitForIdle(0))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const double idleMs = double(clock.nsecsElapsed()) / 1e6;
    QCoreApplication::processEvents();
    heartbeat.stop();

    std::printf("pathological (a+)+$ over 1000 x 3 KB, replaced by the next keystroke: new results after %.1f ms, "
                "workers idle after %.1f ms, refresh call %.2f ms, longest main-thread stall %.1f ms, old results "
                "delivered: %s\n",
                deliveredAt, idleMs, callMs, double(longestGap) / 1e6, oldDelivered ? "yes" : "no");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchReport::loadAverage("start");
    Harness harness;
    harness.settings.set(SettingsKeys::searchAppName, true);

    const QList<EntryPtr> k1 = shortEntries(1000, 100);
    const QList<EntryPtr> k10 = shortEntries(10000, 100);
    const QList<EntryPtr> k100 = shortEntries(100000, 100);
    const QList<EntryPtr> large = withLargeTexts(false);
    const QList<EntryPtr> largeAccented = withLargeTexts(true);

    const Options plain, caseSensitive{false, true}, regex{true, false}, regexCaseSensitive{true, true};
    for (const auto &[name, items, goal] : {std::tuple{QStringLiteral("1k x 100 B"), k1, QString()},
                                            std::tuple{QStringLiteral("10k x 100 B"), k10, QStringLiteral("<= 16 ms")},
                                            std::tuple{QStringLiteral("100k x 100 B"), k100,
                                                       QStringLiteral("<= 100 ms")}}) {
        const int runs = 100;
        latency(harness, name, items, QString(), plain, runs, goal);
        latency(harness, name, items, QStringLiteral("tango"), plain, runs, goal);
        latency(harness, name, items, QStringLiteral("Konsole"), plain, runs, goal); // app-name fallback only
        latency(harness, name, items, QStringLiteral("zzz"), plain, runs, goal);     // nothing at all
        latency(harness, name, items, QStringLiteral("Tango"), caseSensitive, runs, goal); // only the app names
        latency(harness, name, items, QStringLiteral("tango"), caseSensitive, runs, goal);
        latency(harness, name, items, QStringLiteral("t[a-z]+o"), regex, runs, goal);
        latency(harness, name, items, QStringLiteral("T[a-z]+o"), regexCaseSensitive, runs, goal);
    }
    latency(harness, QStringLiteral("990 x 200 B + 10 x 1 MB"), large, QStringLiteral("needle"), plain, 20, {});
    latency(harness, QStringLiteral("990 x 200 B + 10 x 1 MB"), large, QStringLiteral("ne+dle$"), regex, 20, {});
    latency(harness, QStringLiteral("990 x 200 B + 10 x 1 MB, accented"), largeAccented, QStringLiteral("needle"),
            plain, 20, {});

    pathological(harness);
    BenchReport::loadAverage("end");
    return 0;
}
