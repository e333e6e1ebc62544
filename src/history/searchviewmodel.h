#pragma once

#include <QObject>
#include <QString>
#include <memory>

class DebounceTimer;
class Settings;

// The model behind the search field: the typed term and a debounced copy of it.
//
// A term that differs from the one seen just before restarts the wait; when no
// new term has come for `searchDebounceInterval` seconds, it is assigned to
// debouncedSearchTerm, which announces every assignment, an equal value included.
// A change of the interval rebuilds the debounce: a pending wait is dropped and the
// current term is delivered again after the new interval, as after construction.
class SearchViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString searchTerm READ searchTerm WRITE setSearchTerm NOTIFY searchTermChanged)
    Q_PROPERTY(QString debouncedSearchTerm READ debouncedSearchTerm NOTIFY debouncedSearchTermChanged)
public:
    // The interval is kept within these bounds, so a hand-edited value cannot stop the search.
    static constexpr double minimumInterval = 0.0;
    static constexpr double maximumInterval = 1.0;

    explicit SearchViewModel(Settings &settings, QObject *parent = nullptr);
    // With the wait given (tests step it by hand).
    SearchViewModel(Settings &settings, std::unique_ptr<DebounceTimer> timer, QObject *parent = nullptr);
    ~SearchViewModel() override;

    QString searchTerm() const { return m_searchTerm; }
    void setSearchTerm(const QString &term);
    QString debouncedSearchTerm() const { return m_debouncedSearchTerm; }

    // Drops a pending wait, reads the interval anew and starts over with the current term.
    void setupDebounce();

    // The interval in use, in milliseconds.
    int debounceIntervalMs() const { return m_intervalMs; }

    // Whether a term is waiting out the debounce.
    bool hasPendingTerm() const { return m_waiting; }
    // Ends the wait now and delivers the waiting term; nothing when none waits.
    // For a key that acts on the results of what was just typed.
    void deliverPendingTerm();

signals:
    void searchTermChanged(const QString &term);
    void debouncedSearchTermChanged(const QString &term);

private:
    void receive(const QString &term);
    void startWait();
    void timeout();

    Settings &m_settings;
    QString m_searchTerm;
    QString m_debouncedSearchTerm;
    QString m_lastSeen;  // the debounce's previous value, for dropping repeats
    QString m_pending;   // the value the running wait will deliver
    bool m_waiting = false;
    std::unique_ptr<DebounceTimer> m_timer;
    int m_intervalMs = 0;
};
