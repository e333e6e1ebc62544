/*
 * Checks an update feed, either when the user asks or from a single-shot timer, and then alerts
 * the user or opens the download page. check() marks the updater busy and hands the address to the
 * fetcher. The fetcher's reply goes through parseFeed() to finishCheck(), which stores the check
 * time, reacts to the result, clears the busy flag and calls schedule(). The settings store holds
 * both automatic flags and the time of the last check, and schedule() reads that time to arm the
 * timer. The timer is only armed after start() and while automatic checks are on.
 */
#include "platform/qt/feedupdater.h"

#include "platform/alertpresenter.h"
#include "platform/qt/updatefeedfetcher.h"
#include "platform/settingsbackend.h"
#include "platform/workspace.h"
#include "vocabulary/diagnostics.h"
#include "vocabulary/strings.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

const QString FeedUpdater::automaticChecksKey = QStringLiteral("Updates/automaticallyChecks");
const QString FeedUpdater::automaticDownloadsKey = QStringLiteral("Updates/automaticallyDownloads");
const QString FeedUpdater::lastCheckKey = QStringLiteral("Updates/lastCheck");

namespace {

// Used both for the configured feed address and for the page a feed names: it must be valid https
// with a host, and must carry no user name or password.
bool isHttpsPage(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()
        && url.userInfo().isEmpty();
}

} // namespace

FeedUpdater::FeedUpdater(const QUrl &feedUrl, const QString &currentVersion, UpdateFeedFetcher &fetcher,
                         AlertPresenter &alerts, Workspace &workspace, SettingsBackend &store, QObject *parent)
    : Updater(parent)
    , m_currentVersion(QVersionNumber::fromString(currentVersion))
    , m_fetcher(fetcher)
    , m_alerts(alerts)
    , m_workspace(workspace)
    , m_store(store)
{
    // An unusable address leaves m_feedUrl empty, which disables every check. An empty address
    // just means no feed; anything else rejected is logged.
    if (isHttpsPage(feedUrl))
        m_feedUrl = feedUrl;
    else if (!feedUrl.isEmpty())
        diagnostics::line(QStringLiteral("update feed ignored: its address is not an https URL"));
    // Single-shot because schedule() arms it again after every check; coarse timing is enough for
    // a day-long interval.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FeedUpdater::checkInBackground);
}

FeedUpdater::~FeedUpdater() = default;

bool FeedUpdater::canCheckForUpdates() const
{
    return !m_feedUrl.isEmpty() && !m_checking;
}

void FeedUpdater::checkForUpdates()
{
    check(true);
}

void FeedUpdater::checkInBackground()
{
    // The timer can be armed again during a check by setAutomaticallyChecksForUpdates(). Firing
    // then only arms it again, and finishCheck() reschedules anyway.
    if (m_checking) {
        schedule();
        return;
    }
    check(false);
}

bool FeedUpdater::storedFlag(const QString &key) const
{
    // A key never written counts as off, so both automatic properties start off.
    const std::optional<QVariant> value = m_store.value(key);
    return value && value->toBool();
}

bool FeedUpdater::automaticallyChecksForUpdates() const
{
    return storedFlag(automaticChecksKey);
}

void FeedUpdater::setAutomaticallyChecksForUpdates(bool on)
{
    m_store.setValue(automaticChecksKey, on);
    schedule();
}

bool FeedUpdater::automaticallyDownloadsUpdates() const
{
    return storedFlag(automaticDownloadsKey);
}

void FeedUpdater::setAutomaticallyDownloadsUpdates(bool on)
{
    m_store.setValue(automaticDownloadsKey, on);
}

void FeedUpdater::start()
{
    m_started = true;
    schedule();
}

// One timer for the next check only: a day after the last one, and never
// sooner than a minute after the start.
void FeedUpdater::schedule()
{
    m_timer.stop();
    // Nothing is armed before start(), without a feed, or while automatic checks are off; the stop
    // above then leaves the timer idle.
    if (!m_started || m_feedUrl.isEmpty() || !automaticallyChecksForUpdates())
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    bool ok = false;
    const std::optional<QVariant> stored = m_store.value(lastCheckKey);
    // A missing or non-numeric stored time counts as 0, which makes the check overdue.
    qint64 last = stored ? stored->toLongLong(&ok) : 0;
    if (!ok)
        last = 0;
    // Example: a check 3 hours ago gives 21 hours. A check 30 hours ago, or none at all, gives a
    // negative value, which is raised to one minute. A stored time in the future gives more than a
    // day, which is cut to one day.
    const qint64 delay = std::clamp(last + checkIntervalMs - now, startDelayMs, checkIntervalMs);
    m_timer.start(int(delay));
}

void FeedUpdater::setChecking(bool checking)
{
    // Emits only when the combined answer changes. With a feed that happens at the start and end
    // of each check; without a feed it never changes.
    const bool could = canCheckForUpdates();
    m_checking = checking;
    if (canCheckForUpdates() != could)
        emit canCheckForUpdatesChanged(canCheckForUpdates());
}

void FeedUpdater::check(bool userInitiated)
{
    // A request made while a check runs is dropped, so a user click during a background check
    // brings no alert of its own.
    if (m_feedUrl.isEmpty() || m_checking)
        return;
    // The next automatic check counts from this one.
    m_timer.stop();
    setChecking(true);
    // A transport error skips parsing. Otherwise a document that cannot be used puts its reason
    // into error.
    m_fetcher.fetch(m_feedUrl, this, [this, userInitiated](const UpdateFeedFetcher::Response &response) {
        QString error = response.error;
        std::optional<Feed> feed;
        if (error.isEmpty())
            feed = parseFeed(response.body, &error);
        finishCheck(userInitiated, error, feed);
    });
}

void FeedUpdater::finishCheck(bool userInitiated, const QString &error, const std::optional<Feed> &feed)
{
    // Stored on failure as well, so a failing feed is tried again a day later rather than at once.
    m_store.setValue(lastCheckKey, QDateTime::currentMSecsSinceEpoch());
    // Cases in order. A newer version found by an automatic check, with automatic downloads on,
    // opens the page without asking. A newer version otherwise asks first. A version that is not
    // newer, or a failure, reaches the user only on a user check; a failed automatic check is just
    // logged.
    if (feed && feed->version > m_currentVersion && !userInitiated && automaticallyDownloadsUpdates()) {
        // The user asked for the download page to come up by itself; nothing is fetched or run.
        m_workspace.openUrl(feed->page);
    } else if (feed && feed->version > m_currentVersion) {
        AlertSpec alert;
        alert.messageText = Strings::text("update_available_message");
        alert.informativeText = Strings::text("update_available_description")
                                    .arg(feed->version.toString(), m_currentVersion.toString());
        alert.buttons = {Strings::text("update_download_button"), Strings::text("update_later_button")};
        // Only the first button opens the page; the later button or Escape leaves it.
        if (m_alerts.runModal(alert) == AlertPresenter::firstButtonResponse)
            m_workspace.openUrl(feed->page);
    } else if (feed) {
        if (userInitiated)
            m_alerts.runModal({Strings::text("update_current_message"),
                               Strings::text("update_current_description").arg(m_currentVersion.toString()),
                               {Strings::text("ok_button")}});
    } else if (userInitiated) {
        m_alerts.runModal({Strings::text("update_failed_message"),
                           Strings::text("update_failed_description").arg(error), {Strings::text("ok_button")}});
    } else {
        diagnostics::line(QStringLiteral("automatic update check failed: ") + error);
    }
    // The busy flag stays set while a modal alert above is open, so no second check starts
    // meanwhile. schedule() then reads the time just stored, so the next automatic check is a full
    // day away.
    setChecking(false);
    schedule();
}

std::optional<FeedUpdater::Feed> FeedUpdater::parseFeed(const QByteArray &document, QString *error)
{
    // Stores the reason only when the caller gave a place for it.
    const auto fail = [error](const QString &reason) -> std::optional<Feed> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(document, &parseError);
    // A syntax error or a top-level array is rejected.
    if (parseError.error != QJsonParseError::NoError || !json.isObject())
        return fail(QStringLiteral("the feed is not a JSON object"));
    const QJsonObject object = json.object();

    // A missing or non-string field gives an empty string and a null version.
    const QString versionText = object.value(QLatin1String("version")).toString();
    qsizetype end = 0;
    const QVersionNumber version = QVersionNumber::fromString(versionText, &end);
    // The whole text must be the version: for "1.4.0-beta", end stops at 5 of 10 characters, so it
    // is rejected. More than four segments are rejected too.
    if (version.isNull() || end != versionText.size() || version.segmentCount() > 4)
        return fail(QStringLiteral("the feed names no version number"));

    // In strict mode a malformed address becomes invalid instead of being repaired, so the https
    // test below rejects it.
    const QUrl page(object.value(QLatin1String("page")).toString(), QUrl::StrictMode);
    if (!isHttpsPage(page))
        return fail(QStringLiteral("the feed's download page is not an https address"));
    return Feed{version, page};
}
