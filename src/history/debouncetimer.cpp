/*
 * Forwards a single-shot QTimer's timeout as its own signal; start() restarts the wait and stop()
 * cancels it.
 */
#include "history/debouncetimer.h"

DebounceTimer::DebounceTimer(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DebounceTimer::timeout);
}

void DebounceTimer::start(int intervalMs)
{
    m_timer.start(intervalMs);
}

void DebounceTimer::stop()
{
    m_timer.stop();
}
