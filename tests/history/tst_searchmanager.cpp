/*
 * Tests a background search over shared entries. Each test builds in-memory settings, a manager
 * and a list of entries, starts a search with a callback, and waits for that callback to receive
 * the results. A table-driven test checks matching, scores and highlighted ranges through a text
 * form of each result. Other tests check result order, chunk splitting, that one and two chunks
 * agree, that settings are read once at the start, cancellation, dropped entries and destruction
 * mid-search. A row probe installed on the manager lets a gate hold workers at known rows, so
 * races with cancellation and teardown happen the same way on every run.
 */
#include "support/searchableentry.h"
#include "core/settings.h"
#include "core/systemappbridge.h"
#include "history/searchmanager.h"
#include "platform/memory/memorysettingsbackend.h"
#include "platform/memory/memoryworkspace.h"

#include <QRandomGenerator>
#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

using Entry = SearchableEntry;
using EntryPtr = std::shared_ptr<Entry>;
using Results = QList<SearchResult<Entry>>;

// Fixed reference time: every helper dates entries relative to it, so result order is
// reproducible.
const QDateTime epoch = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());

// Entries newest first: the first is one hour newer than the second, and so on.
QList<EntryPtr> entries(const QStringList &texts, const QStringList &appNames = {})
{
    QList<EntryPtr> list;
    // Entry i is dated i hours before the epoch, so index order is newest-first order: three texts
    // get epoch, epoch minus 1 h and epoch minus 2 h.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        std::optional<QString> app;
        // A name is set only when one exists at that index and is non-empty; a missing or empty
        // name leaves the entry with no application, which the app-name rows rely on.
        if (i < appNames.size() && !appNames.at(i).isEmpty())
            app = appNames.at(i);
        list.append(std::make_shared<Entry>(texts.at(i), app, epoch.addSecs(-3600 * i)));
    }
    return list;
}

// Search settings a data row applies; brace initialisation fills them in the order caseSensitive,
// regex, appName.
struct Options
{
    bool caseSensitive = false;
    bool regex = false;
    bool appName = true;
};

class SettingsFixture
{
public:
    // Members are built in declaration order, so workspace and backend exist before bridge and
    // settings, which take them.
    SettingsFixture() : bridge(workspace), settings(backend, bridge) {}
    // Writes all three search keys, so every field of the options is set, not only those that
    // differ from the defaults.
    void apply(const Options &options)
    {
        settings.set(SettingsKeys::searchCaseSensitive, options.caseSensitive);
        settings.set(SettingsKeys::searchRegex, options.regex);
        settings.set(SettingsKeys::searchAppName, options.appName);
    }

    MemoryWorkspace workspace;
    MemorySettingsBackend backend;
    SystemAppBridge bridge;
    Settings settings;
};

// Runs one search to its delivery.
Results run(SearchManager &manager, const QList<EntryPtr> &items, const QString &term)
{
    std::optional<Results> delivered;
    manager.search<Entry>(items, term, [&](Results results) { delivered = std::move(results); });
    // qWaitFor processes events while it polls, so a callback posted back to this thread can run;
    // on timeout the test aborts instead of reading an empty optional.
    if (!QTest::qWaitFor([&] { return delivered.has_value(); }, 20000))
        qFatal("search not delivered");
    return *delivered;
}

// Identical texts dated one second apart, newest first; 1000 of them split into two chunks for a
// manager built with 2, as chunkCount(500) shows.
QList<EntryPtr> manyEntries(int count)
{
    QList<EntryPtr> list;
    for (int i = 0; i < count; ++i)
        list.append(std::make_shared<Entry>(QStringLiteral("a"), std::nullopt, epoch.addSecs(-i)));
    return list;
}

// Holds the first `count` elements a manager's workers reach until release().
// Made before the manager: the manager's end waits for workers it may hold.
class WorkerGate
{
public:
    explicit WorkerGate(int count) : m_count(count) {}
    void attach(SearchManager &manager)
    {
        // The probe runs for each row a worker reaches; fetch_add numbers the calls, so calls 0 to
        // count-1 block on the semaphore and every later call passes straight through.
        manager.setRowProbe([this](qsizetype) {
            if (m_probed.fetch_add(1) >= m_count)
                return;
            // Counted before blocking, so a test can poll held() to learn that every gated worker
            // is parked.
            ++m_held;
            m_gate.acquire();
        });
    }
    int held() const { return m_held.load(); }
    int probed() const { return m_probed.load(); }
    // Frees one permit per held worker; call it once held() has reached the count, so that every
    // gated worker gets a permit.
    void release() { m_gate.release(m_held.load()); }

private:
    const int m_count;
    // Starts with no permits, so each held worker waits until release().
    QSemaphore m_gate;
    std::atomic<int> m_held{0};
    std::atomic<int> m_probed{0};
};

// One result as text: "<index of the entry> <score> <range or ->".
QStringList describe(const Results &results, const QList<EntryPtr> &items)
{
    QStringList lines;
    for (const SearchResult<Entry> &result : results) {
        // The index is found by pointer identity and stays -1 if the item is not in items; with a
        // duplicate pointer the last position wins.
        qsizetype index = -1;
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items.at(i) == result.item)
                index = i;
        QString range = QStringLiteral("-");
        // Only the first range is shown; bounds are inclusive, so "ell" in "hello" reads 1...3 and
        // the line becomes "0 0 1...3".
        if (!result.matches.isEmpty())
            range = QStringLiteral("%1...%2").arg(result.matches.first().lowerBound).arg(result.matches.first().upperBound);
        lines << QStringLiteral("%1 %2 %3").arg(index).arg(result.score).arg(range);
    }
    return lines;
}

} // namespace

// Lets Options serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(Options)

class TestSearchManager : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives entry texts, app names by index, options, a term, and the expected describe()
    // lines in result order.
    void matching_data()
    {
        QTest::addColumn<QStringList>("texts"); // newest first
        QTest::addColumn<QStringList>("appNames");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("expected");

        const Options plain;
        const Options caseSensitive{true, false, true};
        const Options regex{false, true, true};
        const Options noAppName{false, false, false};
        const QStringList none;

        // An empty term matches every entry, the empty text included, with score 0 and no range.
        QTest::newRow("empty term: everything, newest first")
            << QStringList{"one", "two", ""} << none << plain << "" << QStringList{"0 0 -", "1 0 -", "2 0 -"};
        // Terms of carets only or dollars only match everything with regex on...
        QTest::newRow("regex ^") << QStringList{"a", "^b"} << none << regex << "^" << QStringList{"0 0 -", "1 0 -"};
        QTest::newRow("regex ^^^") << QStringList{"a", "b"} << none << regex << "^^^"
                                   << QStringList{"0 0 -", "1 0 -"};
        QTest::newRow("regex $$") << QStringList{"a", "b"} << none << regex << "$$" << QStringList{"0 0 -", "1 0 -"};
        // ...and are plain text with it off.
        QTest::newRow("literal ^") << QStringList{"a", "x^b"} << none << plain << "^" << QStringList{"1 0 1...1"};
        // Only "$$x" contains the two dollars, at 0...1; "$" alone is too short.
        QTest::newRow("literal $$") << QStringList{"$$x", "$"} << none << plain << "$$" << QStringList{"0 0 0...1"};
        // A caret with a dollar is a regular expression: only the empty text matches,
        // at its end, so nothing is highlighted.
        QTest::newRow("regex ^$") << QStringList{"abc", ""} << none << regex << "^$" << QStringList{"1 0 -"};

        // Plain search ignores case unless the option is set, so "HELLO" finds "hello".
        QTest::newRow("ignores case by default") << QStringList{"hello", "world"} << none << plain << "HELLO"
                                                 << QStringList{"0 0 0...4"};
        QTest::newRow("case-sensitive") << QStringList{"hello", "HELLO"} << none << caseSensitive << "HELLO"
                                        << QStringList{"1 0 0...4"};
        QTest::newRow("ell in hello") << QStringList{"hello"} << none << plain << "ell" << QStringList{"0 0 1...3"};
        // Only the first of the two "bc" occurrences is reported, at 1...2.
        QTest::newRow("first occurrence") << QStringList{"abcabc"} << none << plain << "bc"
                                          << QStringList{"0 0 1...2"};
        QTest::newRow("regex x* at the start") << QStringList{"abc"} << none << regex << "x*"
                                               << QStringList{"0 0 0...0"};
        QTest::newRow("regex case-insensitive") << QStringList{"Hello"} << none << regex << "h.l"
                                                << QStringList{"0 0 0...2"};
        // \w matches the accented letter as well as the plain one, so both single-letter texts
        // match.
        QTest::newRow("regex \\w takes letters beyond ASCII") << QStringList{"é", "e"} << none << regex << "^\\w$"
                                                               << QStringList{"0 0 0...0", "1 0 0...0"};
        // An empty match at the end of the text names no character.
        QTest::newRow("empty match at the end") << QStringList{"bcd"} << none << regex << "a?$"
                                                << QStringList{"0 0 -"};
        // "(" does not compile, so neither the texts nor the app names match, although both
        // contain "(".
        QTest::newRow("invalid regex matches nothing, app names neither")
            << QStringList{"(", "a"} << QStringList{"(app", "("} << regex << "(" << QStringList{};
        // A pathological pattern runs into the engine's limit and counts as no match.
        QTest::newRow("backtracking limit") << QStringList{QString(3000, u'a') + u'b', "xab"} << none << regex
                                            << "(a+)+$" << QStringList{};

        // Ranges count user-perceived characters.
        QTest::newRow("after an emoji with skin tone") << QStringList{QStringLiteral("👍🏽ab")} << none << plain
                                                       << "ab" << QStringList{"0 0 1...2"};
        // CR LF is a single character, so "b" is at index 2, not 3.
        QTest::newRow("after CR LF") << QStringList{"a\r\nb"} << none << plain << "b" << QStringList{"0 0 2...2"};
        // The combining accent joins the e into one character, so "x" is at 1.
        QTest::newRow("after a combining accent") << QStringList{QStringLiteral("e\u0301x")} << none << plain << "x"
                                                  << QStringList{"0 0 1...1"};
        // A match that ends inside a character highlights that whole character.
        QTest::newRow("base letter of an accented character")
            << QStringList{QStringLiteral("ae\u0301x")} << none << plain << "e" << QStringList{"0 0 1...1"};
        QTest::newRow("the accent alone") << QStringList{QStringLiteral("ae\u0301x")} << none << regex << "\u0301"
                                          << QStringList{"0 0 1...1"};
        QTest::newRow("match starts before the first accent") << QStringList{QStringLiteral("xyzab\u0301c")} << none
                                                              << plain << QStringLiteral("zab\u0301c")
                                                              << QStringList{"0 0 2...5"};
        QTest::newRow("match among accents") << QStringList{QStringLiteral("a\u0301b\u0301c")} << none << plain
                                             << QStringLiteral("b\u0301c") << QStringList{"0 0 1...2"};
        // The family emoji joined by zero-width joiners is one character.
        QTest::newRow("after a family emoji") << QStringList{QStringLiteral("👨\u200D👩\u200D👧x")} << none << plain
                                              << "x" << QStringList{"0 0 1...1"};
        // Each pair of regional indicators is one flag, so "x" follows two characters and sits at
        // 2.
        QTest::newRow("flags") << QStringList{QStringLiteral("🇫🇷🇩🇪x🇮🇹")} << none << plain << "x"
                               << QStringList{"0 0 2...2"};

        // The application's name is the fallback: after every text match.
        QTest::newRow("application name") << QStringList{"xyz", "kate notes", "abc"}
                                          << QStringList{"Kate", "", "Kate Editor"} << plain << "kate"
                                          << QStringList{"1 0 0...3", "0 1 -", "2 1 -"};
        // With the app-name option off, only the text match remains.
        QTest::newRow("application name off") << QStringList{"xyz", "kate notes"} << QStringList{"Kate", ""}
                                              << noAppName << "kate" << QStringList{"1 0 0...3"};
        // An empty name gives no application, so the entry matches nothing.
        QTest::newRow("no application") << QStringList{"xyz"} << QStringList{""} << plain << "kate"
                                        << QStringList{};
        // Regex applies to app names as well: only "Kate" starts with k.t; name matches score 1
        // and have no range.
        QTest::newRow("application name by regex") << QStringList{"xyz", "abc"} << QStringList{"Kate", "Gedit"}
                                                   << regex << "^k.t" << QStringList{"0 1 -"};
        // Case-sensitive name matching picks only the lowercase "kate".
        QTest::newRow("application name case-sensitive") << QStringList{"xyz", "abc"} << QStringList{"Kate", "kate"}
                                                         << caseSensitive << "kate" << QStringList{"1 1 -"};
    }

    // A fresh fixture and manager for each row, so no settings carry over between rows.
    void matching()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, appNames);
        QFETCH(Options, options);
        QFETCH(QString, term);
        QFETCH(QStringList, expected);

        SettingsFixture fixture;
        fixture.apply(options);
        SearchManager manager(fixture.settings);
        const QList<EntryPtr> items = entries(texts, appNames);
        QCOMPARE(describe(run(manager, items, term), items), expected);
    }

    // Newest first whatever the list order; equal dates keep their list order.
    void order()
    {
        SettingsFixture fixture;
        SearchManager manager(fixture.settings);
        QList<EntryPtr> items{
            std::make_shared<Entry>("match old", std::nullopt, epoch.addSecs(-100)),
            std::make_shared<Entry>("match new", std::nullopt, epoch),
            std::make_shared<Entry>("other", QStringLiteral("match app"), epoch.addSecs(100)),
            std::make_shared<Entry>("match tie a", std::nullopt, epoch.addSecs(-50)),
            std::make_shared<Entry>("match tie b", std::nullopt, epoch.addSecs(-50)),
        };
        // Text matches with score 0 come first, newest first: "match new" (1), the two ties at -50
        // s in list order (3, then 4), then "match old" (0); the app-name match follows with score
        // 1 even though its entry is the newest.
        QCOMPARE(describe(run(manager, items, "match"), items),
                 (QStringList{"1 0 0...4", "3 0 0...4", "4 0 0...4", "0 0 0...4", "2 1 -"}));
    }

    void chunks()
    {
        using Bounds = QList<std::pair<qsizetype, qsizetype>>;
        // 501 rows in 2 chunks: the first takes 501/2 = 250 and the last takes the remainder up to
        // 501; each chunk ends where the next begins.
        QCOMPARE(SearchManager::chunkBounds(501, 2), (Bounds{{0, 250}, {250, 501}}));
        QCOMPARE(SearchManager::chunkBounds(499, 1), (Bounds{{0, 499}}));
        QCOMPARE(SearchManager::chunkBounds(1000, 2), (Bounds{{0, 500}, {500, 1000}}));

        SettingsFixture fixture;
        SearchManager two(fixture.settings, 2);
        // A manager built with 2 keeps fewer than 500 rows in one chunk and splits from 500 on.
        QCOMPARE(two.chunkCount(499), 1);
        QCOMPARE(two.chunkCount(500), 2);
        QCOMPARE(two.chunkCount(501), 2);
        SearchManager one(fixture.settings, 1);
        // Built with 1, even 100000 rows stay in one chunk.
        QCOMPARE(one.chunkCount(100000), 1);
    }

    // Two chunks give exactly what one gives, ties of equal dates included.
    void chunkedEqualsSequential_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("term");
        QTest::addColumn<Options>("options");
        QTest::newRow("501, plain") << 501 << "ab" << Options{};
        QTest::newRow("1000, regex") << 1000 << "b.a|^c" << Options{false, true, true};
        // Through the name fallback, "app 1" matches the names app 1, app 10, app 11 and app 12,
        // since names cycle through i % 13.
        QTest::newRow("1000, app name") << 1000 << "app 1" << Options{};
        // An empty term returns every row, so the whole merged order is compared.
        QTest::newRow("1000, empty term") << 1000 << "" << Options{};
    }

    void chunkedEqualsSequential()
    {
        QFETCH(int, count);
        QFETCH(QString, term);
        QFETCH(Options, options);
        SettingsFixture fixture;
        fixture.apply(options);

        // A fixed seed keeps texts and dates the same across runs, so both runs see the same
        // input.
        QRandomGenerator random(42);
        QList<EntryPtr> items;
        const QString letters = QStringLiteral("abc");
        for (int i = 0; i < count; ++i) {
            QString text;
            for (int n = 0; n < 6; ++n)
                text += letters.at(random.bounded(3));
            // Dates in steps of whole minutes, many equal: the tie order must hold too.
            items.append(std::make_shared<Entry>(text, QStringLiteral("app %1").arg(i % 13),
                                                 epoch.addSecs(-60 * random.bounded(40))));
        }
        // Both managers read the same fixture, so only the chunk count differs.
        SearchManager sequential(fixture.settings, 1);
        SearchManager chunked(fixture.settings, 2);
        // Makes sure the chunked run really splits the rows; otherwise the comparison would prove
        // nothing.
        QCOMPARE(chunked.chunkCount(count), 2);
        const QStringList expected = describe(run(sequential, items, term), items);
        // Guards against comparing two empty lists.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(describe(run(chunked, items, term), items), expected);
    }

    // The workers see the settings as they were when the search started.
    void settingsAreReadAtTheStart()
    {
        SettingsFixture fixture;
        SearchManager manager(fixture.settings);
        const QList<EntryPtr> items = entries({"hello"});
        std::optional<Results> delivered;
        manager.search<Entry>(items, "HELLO", [&](Results results) { delivered = std::move(results); });
        // Changed after search() returns but before delivery; the single match shows that the
        // case-insensitive value read at the start was used.
        fixture.settings.set(SettingsKeys::searchCaseSensitive, true);
        QTRY_VERIFY(delivered.has_value());
        QCOMPARE(delivered->size(), 1);
    }

    // A newer search stops the older one: its results never arrive, and its
    // workers, held in the middle of their chunks, go no further once let go.
    void newerSearchStopsOlder()
    {
        SettingsFixture fixture;
        WorkerGate gate(2);
        SearchManager manager(fixture.settings, 2);
        gate.attach(manager);
        const QList<EntryPtr> old = manyEntries(1000); // two chunks
        bool oldDelivered = false;
        manager.search<Entry>(old, "a", [&](Results) { oldDelivered = true; });
        // Waits until both workers sit blocked in the probe, so the second search starts while the
        // first is inside its chunks.
        QTRY_COMPARE(gate.held(), 2);

        const QList<EntryPtr> items = entries({"abc", "xyz"});
        std::optional<Results> delivered;
        manager.search<Entry>(items, "y", [&](Results results) { delivered = std::move(results); });
        // Released only after the newer search was issued, so the held workers resume into a
        // search that has already been superseded.
        gate.release();
        QTRY_VERIFY(delivered.has_value());
        QCOMPARE(describe(*delivered, items), QStringList{"1 0 1...1"});
        QVERIFY(manager.waitForIdle(10000));
        // Runs any posted delivery after the workers finish, so the check below would see a late
        // callback from the old search.
        QCoreApplication::sendPostedEvents();
        QVERIFY(!oldDelivered);
        // The held workers stopped at once: only the new search's two rows came after them.
        QCOMPARE(gate.probed(), 2 + 2);

        // cancel() drops a search too.
        bool cancelledDelivered = false;
        manager.search<Entry>(items, "y", [&](Results) { cancelledDelivered = true; });
        // Cancelled right after search(), before any delivery can be processed.
        manager.cancel();
        QVERIFY(manager.waitForIdle(10000));
        // Flushes posted events, so a delivery the cancelled search had posted would show up
        // before the check.
        QCoreApplication::sendPostedEvents();
        QVERIFY(!cancelledDelivered);
    }

    // Results name only entries that still exist and are still listed.
    void goneEntriesAreDropped()
    {
        SettingsFixture fixture;
        SearchManager manager(fixture.settings);
        QList<EntryPtr> items = entries({"a1", "a2", "a3"});
        std::optional<Results> delivered;
        // The fourth argument is a filter; it rejects the third entry as no longer listed.
        const Entry *unlisted = items.at(2).get();
        manager.search<Entry>(
            items, "a", [&](Results results) { delivered = std::move(results); },
            [unlisted](const Entry &entry) { return &entry != unlisted; });
        std::weak_ptr<Entry> deleted = items.at(1);
        // The search must not keep entries alive: dropping the list's reference expires the
        // weak_ptr, and the results leave that entry out.
        items.removeAt(1); // the last reference: the entry is gone
        QVERIFY(deleted.expired());
        QTRY_VERIFY(delivered.has_value());
        // Only "a1" remains: "a2" was destroyed and "a3" was filtered out.
        QCOMPARE(delivered->size(), 1);
        QCOMPARE(delivered->first().item, items.at(0));
    }

    // A manager destroyed while it searches neither delivers nor crashes.
    void destroyedWhileSearching()
    {
        SettingsFixture fixture;
        bool delivered = false;
        WorkerGate gate(2);
        // Declared outside the scope so it can be joined after the manager is destroyed.
        std::thread releaser;
        {
            SearchManager manager(fixture.settings, 2);
            gate.attach(manager);
            manager.search<Entry>(manyEntries(1000), "a", [&](Results) { delivered = true; });
            QTRY_COMPARE(gate.held(), 2);
            // The destructor waits for the workers: they are let go from elsewhere.
            releaser = std::thread([&gate] {
                // The delay lets this thread reach the destructor before the workers are let go.
                QThread::msleep(50);
                gate.release();
            });
        }
        // Joined so the captured gate is no longer in use when the function returns.
        releaser.join();
        // Any delivery posted before destruction would run here and set the flag.
        QCoreApplication::sendPostedEvents();
        QVERIFY(!delivered);
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, which gives the event loop that deliveries and
// QTRY checks rely on.
QTEST_GUILESS_MAIN(TestSearchManager)
#include "tst_searchmanager.moc"
