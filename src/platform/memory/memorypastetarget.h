#pragma once

#include "platform/pastetarget.h"

// A target that is always ready: the call comes at once, unless the context is gone.
class MemoryPasteTarget : public PasteTarget
{
public:
    void recordActiveWindow() override { ++m_recordings; }
    void restoreFocus() override { ++m_restores; }
    void whenReady(QObject *context, std::function<void()> ready) override;
    int recordings() const { return m_recordings; }
    int restores() const { return m_restores; }
    int requests() const { return m_requests; }

private:
    int m_recordings = 0;
    int m_restores = 0;
    int m_requests = 0;
};
