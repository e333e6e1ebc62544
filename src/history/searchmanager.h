#pragma once

#include "history/searchable.h"
#include "history/searchresult.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

class Settings;

// Matches a list of elements against a search term, off the main thread.
//
// The main thread takes a snapshot (each element's text, source application name
// and date, and the search settings) and the workers read nothing else: never the
// elements, the store or the settings. From 500 elements on, the list is split into
// at most two chunks matched at once on the manager's own small thread pool, so a
// runaway regular expression cannot starve anyone else of threads. The last chunk
// to finish merges and sorts; delivery happens on the main thread.
//
// A new search stops the previous one: its workers see a cancel flag before every
// element and its results are never delivered. Results whose element is gone by
// delivery time (or that the caller says left its list) are dropped.
class SearchManager : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype chunkThreshold = 500;

    // maxThreads 0: min(processor count, 2).
    explicit SearchManager(const Settings &settings, int maxThreads = 0, QObject *parent = nullptr);
    ~SearchManager() override;

    template <typename Element>
    using Completion = std::function<void(QList<SearchResult<Element>>)>;

    // Searches `items` for `term` and calls `completion` later, on the main thread,
    // with the results: text matches before application-name matches, newest first.
    // `isListed`, when given, is asked at delivery whether an element is still listed.
    // Must be called on the main thread.
    template <typename Element>
    void search(const QList<std::shared_ptr<Element>> &items, const QString &term,
                std::type_identity_t<Completion<Element>> completion,
                std::type_identity_t<std::function<bool(const Element &)>> isListed = {});

    // Stops the running search; its completion is not called.
    void cancel();

    int chunkCount(qsizetype elementCount) const;
    // [begin, end) of each chunk: equal parts, the last one takes the remainder.
    static QList<std::pair<qsizetype, qsizetype>> chunkBounds(qsizetype elementCount, int chunks);

    // Blocks until no worker runs any more (benchmarks and tests); false on timeout.
    bool waitForIdle(int msecs);

    // Called by a worker with an element's row before it goes on to that element;
    // tests hold workers in the middle of a search with it. Taken by the searches
    // started after the call.
    void setRowProbe(std::function<void(qsizetype row)> probe) { m_rowProbe = std::move(probe); }

private:
    struct SnapshotEntry
    {
        QString text;
        std::optional<QString> appName;
        qint64 date = 0; // ms since the epoch
    };
    struct RowMatch
    {
        qsizetype row = 0;
        double score = 0;
        std::optional<ClosedRange> range;
    };
    struct Job;
    using Delivery = std::function<void(const std::vector<RowMatch> &)>;

    void start(std::vector<SnapshotEntry> entries, const QString &term, Delivery delivery);
    void deliver(quint64 generation, const std::vector<RowMatch> &matches);
    static void runChunk(const std::shared_ptr<Job> &job, int chunk, qsizetype begin, qsizetype end,
                         SearchManager *manager);

    const Settings &m_settings;
    QThreadPool m_pool;
    quint64 m_generation = 0;
    std::shared_ptr<Job> m_running;
    Delivery m_delivery;
    std::function<void(qsizetype)> m_rowProbe;
};

template <typename Element>
void SearchManager::search(const QList<std::shared_ptr<Element>> &items, const QString &term,
                           std::type_identity_t<Completion<Element>> completion,
                           std::type_identity_t<std::function<bool(const Element &)>> isListed)
{
    std::vector<SnapshotEntry> entries;
    entries.reserve(items.size());
    // Weak references only: the search must not keep an entry alive, and no
    // worker may ever hold one (its last release would run the destructor there).
    std::vector<std::weak_ptr<Element>> elements;
    elements.reserve(items.size());
    for (const std::shared_ptr<Element> &item : items) {
        const Searchable &searchable = *item;
        entries.push_back({searchable.text(), searchable.sourceAppName(),
                           searchable.creationDate().toMSecsSinceEpoch()});
        elements.push_back(item);
    }
    start(std::move(entries), term,
          [elements = std::move(elements), completion = std::move(completion),
           isListed = std::move(isListed)](const std::vector<RowMatch> &matches) {
              QList<SearchResult<Element>> results;
              results.reserve(qsizetype(matches.size()));
              for (const RowMatch &match : matches) {
                  std::shared_ptr<Element> element = elements[size_t(match.row)].lock();
                  if (!element || (isListed && !isListed(*element)))
                      continue;
                  SearchResult<Element> result;
                  result.item = std::move(element);
                  result.score = match.score;
                  if (match.range)
                      result.matches.append(*match.range);
                  results.append(std::move(result));
              }
              completion(std::move(results));
          });
}
