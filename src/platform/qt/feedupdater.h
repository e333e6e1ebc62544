#pragma once

#include "platform/updater.h"

#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVersionNumber>
#include <optional>

class AlertPresenter;
class SettingsBackend;
class UpdateFeedFetcher;
class Workspace;

// Updates from a feed: a small JSON document at an https address fixed when
// the program is built,
//     {"version": "1.4.0", "page": "https://example.org/quobble/download"}
// naming the newest version and the https page it is downloaded from. A newer
// version is offered in an alert whose button opens that page in the browser;
// nothing is downloaded, installed or run by the program.
//
// A check the user asks for always ends in an alert (newer version, up to date,
// or why the feed could not be read). Automatic checks run about once a day on
// one single-shot timer, so nothing wakes up in between; they speak only of a
// newer version. Without a feed address nothing can be checked.
//
// Its two automatic properties are stored under "Updates/" in the settings
// file, apart from the program's own settings; both are off until the user
// turns them on. Automatic downloads are kept only for the settings pane:
// there is nothing to download.
class FeedUpdater : public Updater
{
    Q_OBJECT
public:
    struct Feed
    {
        QVersionNumber version;
        QUrl page;
    };

    static constexpr qint64 checkIntervalMs = 24LL * 60 * 60 * 1000;
    // An overdue check waits this long after the start: the start has other work.
    static constexpr qint64 startDelayMs = 60 * 1000;
    static const QString automaticChecksKey;
    static const QString automaticDownloadsKey;
    static const QString lastCheckKey;

    FeedUpdater(const QUrl &feedUrl, const QString &currentVersion, UpdateFeedFetcher &fetcher,
                AlertPresenter &alerts, Workspace &workspace, SettingsBackend &store, QObject *parent = nullptr);
    ~FeedUpdater() override;

    bool canCheckForUpdates() const override;
    void checkForUpdates() override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool on) override;
    bool automaticallyDownloadsUpdates() const override;
    void setAutomaticallyDownloadsUpdates(bool on) override;
    void start() override;

    // The check the timer runs: only a newer version is shown.
    void checkInBackground();
    // The timer of the next automatic check (inactive when none is due).
    const QTimer &automaticCheckTimer() const { return m_timer; }

    // Reads a feed document; none, with the reason, when it is not a usable one.
    static std::optional<Feed> parseFeed(const QByteArray &document, QString *error);

private:
    void check(bool userInitiated);
    void finishCheck(bool userInitiated, const QString &error, const std::optional<Feed> &feed);
    void setChecking(bool checking);
    void schedule();
    bool storedFlag(const QString &key) const;

    QUrl m_feedUrl; // empty when no usable address was given
    QVersionNumber m_currentVersion;
    UpdateFeedFetcher &m_fetcher;
    AlertPresenter &m_alerts;
    Workspace &m_workspace;
    SettingsBackend &m_store;
    bool m_started = false;
    bool m_checking = false;
    QTimer m_timer;
};
