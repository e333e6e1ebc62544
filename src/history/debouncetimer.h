#pragma once

#include <QObject>
#include <QTimer>

// The single-shot wait behind the search debounce, a QTimer. Tests put a stepped
// one in its place, so that what the debounce delivers does not depend on how
// busy the machine is.
class DebounceTimer : public QObject
{
    Q_OBJECT
public:
    explicit DebounceTimer(QObject *parent = nullptr);

    // (Re)starts the wait: timeout() comes once, intervalMs after this call.
    virtual void start(int intervalMs);
    virtual void stop();

signals:
    void timeout();

private:
    QTimer m_timer;
};
