#include "history/searchmanager.h"

#include "core/settings.h"
#include "vocabulary/graphemes.h"

#include <QRegularExpression>
#include <QStringMatcher>
#include <QThread>
#include <algorithm>
#include <atomic>

namespace {

// The highlight of a match [start, end) of code units, in user-perceived characters:
// from the character holding its first unit to the one holding its last unit; an empty
// match marks the character at its position, and none at the end of the text.
std::optional<ClosedRange> clusterRange(const QString &text, qsizetype start, qsizetype end)
{
    if (start >= text.size())
        return std::nullopt;
    const qsizetype last = end > start ? std::min(end, text.size()) - 1 : start;
    const QList<qsizetype> held = Graphemes::charactersHolding(text, {start, last});
    return ClosedRange{held.at(0), held.at(1)};
}

// How one search matches, fixed on the main thread before any worker starts.
struct Matcher
{
    enum class Mode { everything, literal, regex, invalid };

    Mode mode = Mode::everything;
    QStringMatcher literal;
    qsizetype literalLength = 0;
    QRegularExpression regex;
    bool matchAppName = false;

    // [start, end) of the first occurrence.
    std::optional<std::pair<qsizetype, qsizetype>> find(const QString &text) const
    {
        if (mode == Mode::literal) {
            const qsizetype at = literal.indexIn(text);
            if (at < 0)
                return std::nullopt;
            return std::make_pair(at, at + literalLength);
        }
        if (mode == Mode::regex) {
            // A match that runs into the engine's backtracking limit reports no match.
            const QRegularExpressionMatch match = regex.match(text);
            if (!match.hasMatch())
                return std::nullopt;
            return std::make_pair(match.capturedStart(0), match.capturedEnd(0));
        }
        return std::nullopt;
    }

    struct Hit
    {
        double score;
        std::optional<ClosedRange> range;
    };

    std::optional<Hit> match(const QString &text, const std::optional<QString> &appName) const
    {
        if (mode == Mode::everything)
            return Hit{0, std::nullopt};
        if (const auto found = find(text))
            return Hit{0, clusterRange(text, found->first, found->second)};
        if (matchAppName && appName && find(*appName))
            return Hit{1.0, std::nullopt};
        return std::nullopt;
    }
};

bool consistsOnlyOf(const QString &term, QChar c)
{
    return std::all_of(term.cbegin(), term.cend(), [c](QChar unit) { return unit == c; });
}

Matcher makeMatcher(const QString &term, bool caseSensitive, bool useRegex, bool matchAppName)
{
    Matcher matcher;
    matcher.matchAppName = matchAppName;
    if (term.isEmpty() || (useRegex && (consistsOnlyOf(term, u'^') || consistsOnlyOf(term, u'$')))) {
        matcher.mode = Matcher::Mode::everything;
    } else if (useRegex) {
        QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
        if (!caseSensitive)
            options |= QRegularExpression::CaseInsensitiveOption;
        matcher.regex = QRegularExpression(term, options);
        if (matcher.regex.isValid()) {
            matcher.regex.optimize(); // compile once here, not lazily in every worker
            matcher.mode = Matcher::Mode::regex;
        } else {
            matcher.mode = Matcher::Mode::invalid;
        }
    } else {
        matcher.literal = QStringMatcher(term, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        matcher.literalLength = term.size();
        matcher.mode = Matcher::Mode::literal;
    }
    return matcher;
}

} // namespace

struct SearchManager::Job
{
    quint64 generation = 0;
    std::vector<SnapshotEntry> entries;
    Matcher matcher;
    std::atomic<bool> cancelled{false};
    std::atomic<int> remaining{0};
    std::function<void(qsizetype)> rowProbe;
    std::vector<std::vector<RowMatch>> chunkResults; // one slot per chunk, written by its worker only
};

SearchManager::SearchManager(const Settings &settings, int maxThreads, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    const int threads = maxThreads > 0 ? maxThreads : std::min(QThread::idealThreadCount(), 2);
    m_pool.setMaxThreadCount(std::max(1, threads));
    m_pool.setObjectName(QStringLiteral("search"));
}

SearchManager::~SearchManager()
{
    cancel();
    // Cancelled workers stop before their next element.
    m_pool.waitForDone();
}

void SearchManager::cancel()
{
    if (m_running)
        m_running->cancelled.store(true, std::memory_order_relaxed);
    m_running.reset();
    m_delivery = nullptr;
    ++m_generation;
}

int SearchManager::chunkCount(qsizetype elementCount) const
{
    return elementCount < chunkThreshold ? 1 : m_pool.maxThreadCount();
}

QList<std::pair<qsizetype, qsizetype>> SearchManager::chunkBounds(qsizetype elementCount, int chunks)
{
    QList<std::pair<qsizetype, qsizetype>> bounds;
    const qsizetype size = elementCount / chunks;
    for (int i = 0; i < chunks; ++i)
        bounds.append({i * size, i == chunks - 1 ? elementCount : (i + 1) * size});
    return bounds;
}

bool SearchManager::waitForIdle(int msecs)
{
    return m_pool.waitForDone(msecs);
}

void SearchManager::start(std::vector<SnapshotEntry> entries, const QString &term, Delivery delivery)
{
    cancel();
    const quint64 generation = m_generation;
    m_delivery = std::move(delivery);

    auto job = std::make_shared<Job>();
    job->generation = generation;
    job->entries = std::move(entries);
    job->rowProbe = m_rowProbe;
    job->matcher = makeMatcher(term, m_settings.get(SettingsKeys::searchCaseSensitive),
                               m_settings.get(SettingsKeys::searchRegex), m_settings.get(SettingsKeys::searchAppName));

    if (job->matcher.mode == Matcher::Mode::invalid) {
        // A term that is no valid regular expression matches nothing at all.
        QMetaObject::invokeMethod(this, [this, generation] { deliver(generation, {}); }, Qt::QueuedConnection);
        return;
    }

    m_running = job;
    const qsizetype count = qsizetype(job->entries.size());
    const QList<std::pair<qsizetype, qsizetype>> bounds = chunkBounds(count, chunkCount(count));
    job->chunkResults.resize(size_t(bounds.size()));
    job->remaining.store(int(bounds.size()), std::memory_order_relaxed);
    // Every chunk is started from here; none waits for another, the last to finish merges.
    for (int i = 0; i < bounds.size(); ++i) {
        const auto [begin, end] = bounds.at(i);
        m_pool.start([job, i, begin = begin, end = end, this] { runChunk(job, i, begin, end, this); });
    }
}

void SearchManager::runChunk(const std::shared_ptr<Job> &job, int chunk, qsizetype begin, qsizetype end,
                             SearchManager *manager)
{
    const Matcher matcher = job->matcher; // each worker its own copy
    std::vector<RowMatch> found;
    for (qsizetype row = begin; row < end; ++row) {
        if (job->rowProbe)
            job->rowProbe(row);
        // Checked before every element: one pathological match already costs milliseconds.
        if (job->cancelled.load(std::memory_order_relaxed))
            break;
        const SnapshotEntry &entry = job->entries[size_t(row)];
        if (const std::optional<Matcher::Hit> hit = matcher.match(entry.text, entry.appName))
            found.push_back({row, hit->score, hit->range});
    }
    job->chunkResults[size_t(chunk)] = std::move(found);

    if (job->remaining.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (job->cancelled.load(std::memory_order_relaxed))
        return;

    // Merged in chunk order, then a stable sort: text matches first, newest first.
    std::vector<RowMatch> merged;
    size_t total = 0;
    for (const auto &part : job->chunkResults)
        total += part.size();
    merged.reserve(total);
    for (auto &part : job->chunkResults)
        merged.insert(merged.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    const std::vector<SnapshotEntry> &entries = job->entries;
    std::stable_sort(merged.begin(), merged.end(), [&entries](const RowMatch &a, const RowMatch &b) {
        if (a.score != b.score)
            return a.score < b.score;
        return entries[size_t(a.row)].date > entries[size_t(b.row)].date;
    });

    // The manager outlives its workers (its destructor waits for them).
    QMetaObject::invokeMethod(
        manager,
        [manager, generation = job->generation, merged = std::move(merged)] { manager->deliver(generation, merged); },
        Qt::QueuedConnection);
}

void SearchManager::deliver(quint64 generation, const std::vector<RowMatch> &matches)
{
    if (generation != m_generation || !m_delivery)
        return;
    const Delivery delivery = std::move(m_delivery);
    m_delivery = nullptr;
    m_running.reset();
    delivery(matches);
}
