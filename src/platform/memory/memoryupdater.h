#pragma once

#include "platform/updater.h"

#include <atomic>

// An updater for tests: its flag is set by hand (from any thread, as a real
// one may); checks are only counted.
class MemoryUpdater : public Updater
{
    Q_OBJECT
public:
    using Updater::Updater;

    bool canCheckForUpdates() const override { return m_canCheck; }
    void checkForUpdates() override { ++checks; }
    bool automaticallyChecksForUpdates() const override { return automaticChecks; }
    void setAutomaticallyChecksForUpdates(bool on) override { automaticChecks = on; }
    bool automaticallyDownloadsUpdates() const override { return automaticDownloads; }
    void setAutomaticallyDownloadsUpdates(bool on) override { automaticDownloads = on; }
    void start() override { ++starts; }

    // Emits the change on the calling thread.
    void setCanCheckForUpdates(bool canCheck)
    {
        m_canCheck = canCheck;
        emit canCheckForUpdatesChanged(canCheck);
    }

    int checks = 0;
    int starts = 0;
    bool automaticChecks = false;
    bool automaticDownloads = false;

private:
    std::atomic<bool> m_canCheck = false;
};
