#pragma once

#include "history/debouncetimer.h"

// A debounce wait that only time given by the test lets pass.
class ManualDebounceTimer : public DebounceTimer
{
public:
    void start(int intervalMs) override
    {
        m_interval = intervalMs;
        m_remaining = intervalMs;
        m_active = true;
    }
    void stop() override { m_active = false; }

    bool isActive() const { return m_active; }
    int interval() const { return m_interval; }

    // Lets `ms` pass; a wait that runs out fires once.
    void advance(int ms)
    {
        if (!m_active)
            return;
        m_remaining -= ms;
        if (m_remaining > 0)
            return;
        m_active = false;
        emit timeout();
    }
    // Lets the whole wait pass; false when none was running.
    bool fire()
    {
        if (!m_active)
            return false;
        advance(m_remaining);
        return true;
    }

private:
    bool m_active = false;
    int m_interval = 0;
    int m_remaining = 0;
};
