#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

// Measures how long the event loop of this thread went without turning: a timer
// ticks every few milliseconds and the longest gap between two ticks is kept.
// A read that waits on another program shows as a gap of its whole wait.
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
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longestMs = std::max(m_longestMs, m_clock.restart());
        });
        m_clock.start();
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

    // The longest gap since the start or the last restart.
    qint64 longestGapMs() const { return std::max(m_longestMs, m_clock.elapsed()); }
    void restart()
    {
        m_longestMs = 0;
        m_clock.restart();
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longestMs = 0;
};
