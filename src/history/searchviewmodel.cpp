#include "history/searchviewmodel.h"

#include "core/settings.h"
#include "history/debouncetimer.h"

#include <cmath>

namespace {

constexpr double fallbackInterval = 0.15;

int intervalMs(double seconds)
{
    // A negative interval would leave the timer "active" but never firing, a huge
    // one would make the search look dead; neither is a value the settings offer.
    if (!std::isfinite(seconds))
        seconds = fallbackInterval;
    seconds = qBound(SearchViewModel::minimumInterval, seconds, SearchViewModel::maximumInterval);
    return int(std::lround(seconds * 1000.0));
}

} // namespace

SearchViewModel::SearchViewModel(Settings &settings, QObject *parent)
    : SearchViewModel(settings, std::make_unique<DebounceTimer>(), parent)
{
}

SearchViewModel::SearchViewModel(Settings &settings, std::unique_ptr<DebounceTimer> timer, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_timer(std::move(timer))
{
    connect(m_timer.get(), &DebounceTimer::timeout, this, &SearchViewModel::timeout);
    connect(&m_settings, &Settings::changed, this, [this](const QString &key) {
        if (key == SettingsKeys::searchDebounceInterval.key())
            setupDebounce();
    });
    setupDebounce();
}

SearchViewModel::~SearchViewModel() = default;

void SearchViewModel::setSearchTerm(const QString &term)
{
    if (term == m_searchTerm)
        return;
    m_searchTerm = term;
    emit searchTermChanged(m_searchTerm);
    receive(m_searchTerm);
}

void SearchViewModel::setupDebounce()
{
    m_timer->stop();
    m_intervalMs = intervalMs(m_settings.get(SettingsKeys::searchDebounceInterval));
    // A new pipeline takes the current term at once; nothing came before it.
    m_lastSeen = m_searchTerm;
    m_pending = m_searchTerm;
    startWait();
}

void SearchViewModel::receive(const QString &term)
{
    if (term == m_lastSeen)
        return;
    m_lastSeen = term;
    m_pending = term;
    startWait();
}

void SearchViewModel::startWait()
{
    m_waiting = true;
    m_timer->start(m_intervalMs);
}

void SearchViewModel::deliverPendingTerm()
{
    if (!m_waiting)
        return;
    m_timer->stop();
    timeout();
}

void SearchViewModel::timeout()
{
    m_waiting = false;
    m_debouncedSearchTerm = m_pending;
    emit debouncedSearchTermChanged(m_debouncedSearchTerm);
}
