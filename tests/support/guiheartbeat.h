#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

// Measures how long the event loop of this thread went without turning: a timer
// ticks every few milliseconds and the longest gap between two ticks is kept.
// A read that waits on another program shows as a gap of its whole wait.
//
// On a busy machine a gap also holds the time the thread was ready to run but had
// no processor; the kernel counts that time per thread (schedstat), so the gap the
// program causes itself, working or waiting, is kept apart: longestOwnGapMs.
//
// Wait with runUntil while measuring: QTest's waits sleep between their turns of
// the event loop, and those sleeps would show as gaps too.
class GuiHeartbeat : public QObject
{
public:
    explicit GuiHeartbeat(int intervalMs = 5)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        connect(&m_timer, &QTimer::timeout, this, &GuiHeartbeat::tick);
        restart();
        m_timer.start();
    }

    // Runs the event loop until the condition holds (checked at every tick) or the
    // time is up; whether it holds.
    bool runUntil(const std::function<bool()> &condition, int timeoutMs)
    {
        if (condition())
            return true;
        QEventLoop loop;
        QTimer check;
        check.setInterval(m_timer.interval());
        connect(&check, &QTimer::timeout, &loop, [&] {
            if (condition())
                loop.quit();
        });
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        check.start();
        loop.exec();
        return condition();
    }

    // The longest gaps since the start or the last restart: as the clock on the wall
    // saw it, and without the time spent waiting for a processor.
    qint64 longestGapMs() const { return std::max(m_longestMs, m_clock.elapsed()); }
    qint64 longestOwnGapMs() const { return m_longestOwnMs; }

    void restart()
    {
        m_longestMs = 0;
        m_longestOwnMs = 0;
        m_clock.restart();
        m_queuedNs = queuedNs();
    }

private:
    void tick()
    {
        const qint64 gapMs = m_clock.restart();
        const qint64 queued = queuedNs();
        const qint64 ownMs = gapMs - (queued - m_queuedNs) / 1000000;
        m_queuedNs = queued;
        m_longestMs = std::max(m_longestMs, gapMs);
        m_longestOwnMs = std::max(m_longestOwnMs, ownMs);
    }

    // The time this thread has spent ready to run without a processor.
    static qint64 queuedNs()
    {
        QFile file(QStringLiteral("/proc/thread-self/schedstat"));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');
        return fields.size() >= 2 ? fields.at(1).toLongLong() : 0;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longestMs = 0;
    qint64 m_longestOwnMs = 0;
    qint64 m_queuedNs = 0;
};
