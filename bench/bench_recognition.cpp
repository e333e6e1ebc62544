// Recognition cost: the three detectors over 1000 mixed entries (ten of them large),
// the cost per MB of each detector on the large inputs, and JSON reformatting.
// Texts are QStrings: decoding an entry from UTF-8 belongs to the item view model.

#include "benchreport.h"
#include "preview/snipwise/colordetector.h"
#include "preview/snipwise/datedetector.h"
#include "preview/snipwise/jsondetector.h"
#include "preview/snipwise/jsonscanner.h"
#include "preview/snipwise/snipwisemanager.h"
#include "vocabulary/diagnostics.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// One "megabyte" here is 1 << 20 = 1048576 QString code units, not bytes. Each unit takes two
// bytes in UTF-16, so a "1 MB" text fills 2 MiB of memory.
constexpr int megabyte = 1 << 20;

// The name only labels the printed figures; the text is what the detectors receive.
struct Entry
{
    QString name;
    QString text;
};

// %.4g keeps four significant digits, so 1234.5678 prints as "1235". An empty unit leaves a
// trailing space.
void figure(const QString &name, double value, const char *unit)
{
    std::printf("%s: %.4g %s\n", qPrintable(name), value, unit);
}

// Returns the smallest elapsed time of all runs. With zero repetitions it returns 1e300 unchanged,
// so callers always pass at least one.
double nanoseconds(const std::function<void()> &work, int repetitions)
{
    // The best of several runs: the figure of interest is the work, not the machine's noise.
    double best = 1e300;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()));
    }
    return best;
}

// Repeats the sentence until the text reaches the size, then cuts it. The result is exactly `size`
// units long, and it may end mid-word.
QString prose(qsizetype size)
{
    const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog, 42 times; ");
    QString text;
    text.reserve(size);
    while (text.size() < size)
        text += sentence;
    text.truncate(size);
    return text;
}

// Appends whole objects until the text reaches `size`, so the result overshoots by up to one
// object plus the closing bracket. Each object's id and name share the index i through %1.
QString jsonArray(qsizetype size)
{
    QString text = QStringLiteral("[");
    for (int i = 0; text.size() < size; ++i) {
        if (i > 0)
            text += u',';
        text += QStringLiteral(R"({"id": %1, "name": "item %1", "tags": ["a", "b"], "ok": true, "v": -1.5e3})").arg(i);
    }
    return text + u']';
}

// Ten inputs, each built to stress one detector path at about 1 M units.
std::vector<Entry> largeEntries()
{
    std::vector<Entry> large;
    large.push_back({"1 MB prose", prose(megabyte)});
    large.push_back({"1 MB valid JSON", jsonArray(megabyte)});
    QString failing = jsonArray(megabyte);
    // The comma lands just before the closing bracket, giving "...},]". The whole megabyte must be
    // scanned before the text is rejected.
    failing.insert(failing.size() - 1, u','); // fails at the last character
    large.push_back({"1 MB JSON failing at the end", failing});
    // 100000 openers followed by 100000 closers, 200000 units in all.
    large.push_back({"200 kB deep nesting", QString(100000, u'[') + QString(100000, u']')});
    // One base letter carrying 1 M combining marks forms a single user-perceived character.
    large.push_back({"one cluster of 1 M marks", "a" + QString(megabyte, QChar(0x0301))});
    // Each of the two characters is a surrogate pair, so `flag` is 4 units. Repeating it megabyte
    // / 4 times gives 1 M units, plus the two brackets.
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    large.push_back({"1 MB regional indicators in brackets", "[" + flag.repeated(megabyte / 4) + "]"});
    // 1 + (megabyte - 1) units keeps the total at exactly one megabyte.
    large.push_back({"1 MB starting with #", "#" + QString(megabyte - 1, u'f')});
    large.push_back({"1 MB starting with rgb(", "rgb(" + QString(megabyte - 4, u'1')});
    large.push_back({"1 MB of digits", QString(megabyte, u'7')});
    // The 7-unit prefix and 4-unit suffix around megabyte - 10 units of prose make megabyte + 1
    // units.
    large.push_back({"1 MB Markdown with brackets", "[a](b) " + prose(megabyte - 10) + " [c]"});
    return large;
}

// One hit for each date rule (read as en_US), colours, small JSON, and texts that try all
// five patterns in vain.
std::vector<Entry> shortKinds()
{
    return {
        {"epoch hit", "1700000000"},
        {"ISO 8601 hit", "2024-01-02T03:04:05Z"},
        {"pattern 1 hit", "Sunday, 06-Nov-94 08:49:37 +0100"},
        {"pattern 2 hit", "2024-01-02T03:04:05GMT+01:00"},
        {"pattern 3 hit", "2024-01-02"},
        {"pattern 4 hit", "03/04/2024"},
        {"pattern 5 hit", "13/04/2024"},
        {"hex colour", "#1A2B3C"},
        {"rgb colour", "rgb(12, 34, 56)"},
        {"hsl colour", "hsl(210, 50%, 40%)"},
        {"small JSON", R"({"name": "value", "list": [1, 2, 3]})"},
        {"no date: near miss", "2024-01-02T03:04:05+0100x"},
        {"no date: word", "hello"},
        {"no date: sentence", "Meeting moved to the big room, bring the slides."},
        {"no date: URL", "https://example.org/path?query=1"},
        {"no date: code", "for (int i = 0; i < n; ++i) sum += v[i];"},
        {"no date: 2000 characters", prose(2000)},
    };
}

// Cycles through the 17 kinds until there are 990 entries. Since 990 = 17 × 58 + 4, the first four
// kinds appear 59 times and the rest 58.
std::vector<Entry> shortEntries()
{
    const std::vector<Entry> kinds = shortKinds();
    std::vector<Entry> entries;
    for (size_t i = 0; entries.size() < 990; ++i)
        entries.push_back(kinds[i % kinds.size()]);
    return entries;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchReport::loadAverage("start");
    int lines = 0;
    // Every diagnostic line, from any detector, is counted here and reported at the end.
    diagnostics::setSink([&lines](const QString &) { ++lines; });

    // A fixed locale keeps the figures comparable between machines; the cost of asking
    // the system for its locale and zone is measured on its own below.
    auto date = std::make_unique<DateDetector>(
        [] { return DateDetector::LocaleSettings{QStringLiteral("en_US"), "UTC"}; });
    auto colour = std::make_unique<ColorDetector>();
    auto json = std::make_unique<JsonDetector>();
    // The objects keep their addresses when their unique_ptrs are moved into `list`. These raw
    // pointers are taken first so each detector can be timed alone later.
    const SnipwiseDetectable *detectors[] = {date.get(), colour.get(), json.get()};
    // Indexed in step with `detectors`.
    const char *detectorNames[] = {"date", "colour", "JSON"};
    std::vector<std::unique_ptr<SnipwiseDetectable>> list;
    list.push_back(std::move(date));
    list.push_back(std::move(colour));
    list.push_back(std::move(json));
    const SnipwiseManager manager(std::move(list));

    // After the inserts below, the large entries sit at indices 0, 99, …, 891, with 98 short
    // entries between each pair: 1000 entries in all.
    std::vector<Entry> entries = shortEntries();
    const std::vector<Entry> large = largeEntries();
    // Spread the large ones through the set, as a loaded history would have them.
    for (size_t i = 0; i < large.size(); ++i)
        entries.insert(entries.begin() + qsizetype(i * 99), large[i]);

    // The whole set, as at load time.
    double totalBest = 1e300;
    double slowest = 0;
    QString slowestName;
    // Five passes; the total keeps the fastest pass.
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer total;
        total.start();
        for (const Entry &entry : entries) {
            QElapsedTimer one;
            one.start();
            // The results are discarded; only the time of the call matters.
            const auto results = manager.detect(entry.text);
            Q_UNUSED(results);
            const double ns = double(one.nsecsElapsed());
            // Run 0 is skipped as warm-up. The slowest entry is the maximum over runs 1 to 4, not
            // a best-of.
            if (run > 0 && ns > slowest) {
                slowest = ns;
                slowestName = entry.name;
            }
        }
        // The per-entry timers are included in this total.
        totalBest = std::min(totalBest, double(total.nsecsElapsed()));
    }
    figure(QStringLiteral("entries"), double(entries.size()), "");
    figure(QStringLiteral("whole set, best of 5 (goal 1500 ms)"), totalBest / 1e6, "ms");
    figure(QStringLiteral("slowest entry (goal 50 ms): ") + slowestName, slowest / 1e6, "ms");

    // Each detector on its own over each large input.
    for (const Entry &entry : large) {
        // Units times two gives UTF-16 bytes: 1048576 units make 2097152 bytes, so the figure is
        // nanoseconds per byte.
        const double bytes = double(entry.text.size()) * 2;
        for (int d = 0; d < 3; ++d) {
            // Calls the detector directly, without the manager, to isolate its cost.
            const double ns = nanoseconds([&] { detectors[d]->detect(entry.text); }, 5);
            figure(QStringLiteral("%1, %2").arg(entry.name, detectorNames[d]), ns / bytes, "ns/byte (UTF-16 bytes)");
        }
    }

    // Short texts: microseconds per entry for each detector.
    for (const Entry &entry : shortKinds()) {
        for (int d = 0; d < 3; ++d) {
            // Best of 3 batches of 1000 calls, divided by 1000, gives ns per call; the /1000 below
            // turns that into µs. For example, a 5000000 ns batch gives 5000 ns per call, printed
            // as 5 us.
            const double ns = nanoseconds([&] {
                for (int i = 0; i < 1000; ++i)
                    detectors[d]->detect(entry.text);
            }, 3) / 1000;
            figure(QStringLiteral("short \"%1\", %2").arg(entry.name, detectorNames[d]), ns / 1000, "us");
        }
    }

    // Times the real system lookup that the fixed en_US source above avoids. The same /1000 /1000
    // arithmetic yields µs per call.
    const DateDetector::LocaleSource system = DateDetector::systemLocaleSource();
    figure(QStringLiteral("system locale and zone lookup, per text reaching the patterns"),
           nanoseconds([&] {
               for (int i = 0; i < 1000; ++i)
                   system();
           }, 3) / 1000 / 1000, "us");

    // Reformatting.
    const QString document = jsonArray(megabyte);
    qsizetype prettySize = 0;
    qsizetype compactSize = 0;
    // Reading the size inside the lambda puts it within the timed work and records it for the
    // output.
    const double prettyNs = nanoseconds([&] { prettySize = JsonDetector::prettyPrinted(document)->size(); }, 5);
    const double compactNs = nanoseconds([&] { compactSize = JsonDetector::compacted(document)->size(); }, 5);
    figure(QStringLiteral("beautify 1 M units"), prettyNs / 1e6, "ms");
    figure(QStringLiteral("beautified size"), double(prettySize), "units");
    figure(QStringLiteral("minify 1 M units"), compactNs / 1e6, "ms");
    figure(QStringLiteral("minified size"), double(compactSize), "units");

    // Nesting exactly JScanner::maxDepth deep exercises the deepest input the scanner accepts.
    const QString deepest = QString(JsonScanner::maxDepth, u'[') + QString(JsonScanner::maxDepth, u']');
    figure(QStringLiteral("beautify 10000 levels, reaching the output bound"),
           nanoseconds([&] { JsonDetector::prettyPrinted(deepest); }, 5) / 1e6, "ms");
    // 1000 openers, then "0" and 400000 ",0" pairs (800001 units), then 1000 closers.
    QString wide = QString(1000, u'[') + QStringLiteral("0");
    wide += QStringLiteral(",0").repeated(400000);
    wide += QString(1000, u']');
    figure(QStringLiteral("beautify 1000 levels around 400000 elements, reaching the output bound"),
           nanoseconds([&] { JsonDetector::prettyPrinted(wide); }, 5) / 1e6, "ms");
    // Counts messages from the whole run, detectors and reformatting included.
    figure(QStringLiteral("diagnostic lines written"), lines, "");
    BenchReport::loadAverage("end");
    return 0;
}
