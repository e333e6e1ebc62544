#pragma once

#include <QObject>

// Checks an update feed for a newer version of the program. Nothing is
// downloaded and run: a newer version offers its download page. The two
// automatic-check properties are persisted by the implementation.
class Updater : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // False while no feed is configured or while a check runs.
    virtual bool canCheckForUpdates() const = 0;
    // A check the user asked for: its outcome is always shown.
    virtual void checkForUpdates() = 0;

    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool on) = 0;

    // Starts the automatic checks (the running application only).
    virtual void start() = 0;

signals:
    // Always emitted on the thread the updater lives on.
    void canCheckForUpdatesChanged(bool canCheck);
};
