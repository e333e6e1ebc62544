#include "platform/memory/memorysettingsbackend.h"
#include "platform/memory/memoryworkspace.h"
#include "platform/memory/scriptedalertpresenter.h"
#include "platform/qt/feedupdater.h"
#include "platform/qt/updatefeedfetcher.h"
#include "support/linecapture.h"
#include "vocabulary/strings.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QUrl feedUrl(QStringLiteral("https://updates.example.org/quobble/feed.json"));
const QString currentVersion = QStringLiteral("1.1.0");

// Answers when the test says so.
struct FakeFetcher : UpdateFeedFetcher
{
    void fetch(const QUrl &url, QObject *context, Done done) override
    {
        requests.append(url);
        m_context = context;
        m_done = std::move(done);
    }
    bool pending() const { return bool(m_done); }
    void respond(const QByteArray &body, const QString &error = QString())
    {
        QVERIFY(m_done && m_context);
        Done done = std::move(m_done);
        m_done = nullptr;
        done({body, error});
    }
    QList<QUrl> requests;

private:
    QPointer<QObject> m_context;
    Done m_done;
};

struct Rig
{
    explicit Rig(const QUrl &url = feedUrl) { build(url); }
    void build(const QUrl &url)
    {
        updater = std::make_unique<FeedUpdater>(url, currentVersion, fetcher, alerts, workspace, store);
    }
    MemorySettingsBackend store;
    FakeFetcher fetcher;
    ScriptedAlertPresenter alerts;
    MemoryWorkspace workspace;
    std::unique_ptr<FeedUpdater> updater;
};

QByteArray feed(const char *version, const char *page = "https://example.org/quobble/download")
{
    return QByteArrayLiteral("{\"version\": \"") + version + "\", \"page\": \"" + page + "\"}";
}

} // namespace

class TestFeedUpdater : public QObject
{
    Q_OBJECT

private slots:
    void withoutAFeedNothingIsChecked()
    {
        Rig rig{QUrl()};
        QVERIFY(!rig.updater->canCheckForUpdates());
        rig.updater->checkForUpdates();
        rig.updater->setAutomaticallyChecksForUpdates(true);
        rig.updater->start();
        rig.updater->checkInBackground();
        QVERIFY(rig.fetcher.requests.isEmpty());
        QVERIFY(!rig.updater->automaticCheckTimer().isActive());
    }

    // The feed decides what page opens: only https is trusted for it.
    void onlyAnHttpsFeedIsRead_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("http") << "http://updates.example.org/feed.json";
        QTest::newRow("ftp") << "ftp://updates.example.org/feed.json";
        QTest::newRow("file") << "file:///etc/quobble-feed.json";
        QTest::newRow("no host") << "https:///feed.json";
        QTest::newRow("credentials") << "https://user:secret@updates.example.org/feed.json";
    }

    void onlyAnHttpsFeedIsRead()
    {
        QFETCH(QString, url);
        LineCapture lines;
        Rig rig{QUrl(url)};
        QCOMPARE(lines.lines(), QStringList{QStringLiteral("update feed ignored: its address is not an https URL")});
        QVERIFY(!rig.updater->canCheckForUpdates());
        rig.updater->checkForUpdates();
        QVERIFY(rig.fetcher.requests.isEmpty());
    }

    // A check the user asked for always says how it ended; only a newer version
    // offers its page, and only its https page.
    void userCheckOutcomes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("informative");
        QTest::addColumn<QString>("opened");

        const int download = AlertPresenter::firstButtonResponse;
        const int later = AlertPresenter::firstButtonResponse + 1;
        const QString available = Strings::text("update_available_message");
        const QString current = Strings::text("update_current_message");
        const QString failed = Strings::text("update_failed_message");
        const QString page = QStringLiteral("https://example.org/quobble/download");
        const QString newer = Strings::text("update_available_description").arg("1.2.0", "1.1.0");
        const QString upToDate = Strings::text("update_current_description").arg("1.1.0");
        const auto failure = [](const char *reason) {
            return Strings::text("update_failed_description").arg(QLatin1String(reason));
        };

        QTest::newRow("newer, download") << feed("1.2.0") << QString() << download << available << newer << page;
        QTest::newRow("newer, later") << feed("1.2.0") << QString() << later << available << newer << QString();
        QTest::newRow("same version") << feed("1.1.0") << QString() << download << current << upToDate << QString();
        QTest::newRow("older version") << feed("1.0.9") << QString() << download << current << upToDate << QString();
        QTest::newRow("1.1 is 1.1.0") << feed("1.1") << QString() << download << current << upToDate << QString();
        QTest::newRow("network error") << QByteArray() << QStringLiteral("Host updates.example.org not found")
                                       << download << failed << failure("Host updates.example.org not found")
                                       << QString();
        QTest::newRow("not JSON") << QByteArray("<html>moved</html>") << QString() << download << failed
                                  << failure("the feed is not a JSON object") << QString();
        QTest::newRow("no version") << QByteArray("{\"page\": \"https://example.org/\"}") << QString() << download
                                    << failed << failure("the feed names no version number") << QString();
        QTest::newRow("version with text") << feed("1.2.0-beta") << QString() << download << failed
                                           << failure("the feed names no version number") << QString();
        QTest::newRow("http page") << feed("9.0", "http://example.org/download") << QString() << download << failed
                                   << failure("the feed's download page is not an https address") << QString();
        QTest::newRow("script page") << feed("9.0", "javascript:alert(1)") << QString() << download << failed
                                     << failure("the feed's download page is not an https address") << QString();
        QTest::newRow("file page") << feed("9.0", "file:///usr/bin/quobble") << QString() << download << failed
                                   << failure("the feed's download page is not an https address") << QString();
    }

    void userCheckOutcomes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(QString, informative);
        QFETCH(QString, opened);
        Rig rig;
        rig.alerts.scriptResponse(answer);
        rig.updater->checkForUpdates();
        QCOMPARE(rig.fetcher.requests, QList<QUrl>{feedUrl});
        rig.fetcher.respond(body, error);

        QCOMPARE(rig.alerts.shownAlerts().size(), 1);
        QCOMPARE(rig.alerts.shownAlerts().at(0).messageText, message);
        QCOMPARE(rig.alerts.shownAlerts().at(0).informativeText, informative);
        QCOMPARE(rig.workspace.openedUrls(), opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
        QVERIFY(rig.updater->canCheckForUpdates());
    }

    void noSecondCheckWhileOneRuns()
    {
        Rig rig;
        QSignalSpy changes(rig.updater.get(), &Updater::canCheckForUpdatesChanged);
        QVERIFY(rig.updater->canCheckForUpdates());
        rig.updater->checkForUpdates();
        QVERIFY(!rig.updater->canCheckForUpdates());
        rig.updater->checkForUpdates();
        rig.updater->checkInBackground();
        QCOMPARE(rig.fetcher.requests.size(), 1);
        rig.fetcher.respond(feed("1.1.0"));
        QVERIFY(rig.updater->canCheckForUpdates());
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.at(0).at(0).toBool(), false);
        QCOMPARE(changes.at(1).at(0).toBool(), true);
    }

    // Both properties are off until the user turns them on, and they last.
    void automaticPropertiesAreStored()
    {
        Rig rig;
        QVERIFY(!rig.updater->automaticallyChecksForUpdates());
        QVERIFY(!rig.updater->automaticallyDownloadsUpdates());
        rig.updater->setAutomaticallyChecksForUpdates(true);
        rig.updater->setAutomaticallyDownloadsUpdates(true);
        rig.build(feedUrl);
        QVERIFY(rig.updater->automaticallyChecksForUpdates());
        QVERIFY(rig.updater->automaticallyDownloadsUpdates());
        // After a restart the stored values come back as text.
        rig.store.setValue(FeedUpdater::automaticChecksKey, QStringLiteral("false"));
        rig.store.setValue(FeedUpdater::automaticDownloadsKey, QStringLiteral("true"));
        QVERIFY(!rig.updater->automaticallyChecksForUpdates());
        QVERIFY(rig.updater->automaticallyDownloadsUpdates());
    }

    // One single-shot timer for the next check, nothing ticking in between; not
    // before the running program starts the updater.
    void automaticChecksAreOneTimer()
    {
        Rig rig;
        rig.updater->setAutomaticallyChecksForUpdates(true);
        QVERIFY(!rig.updater->automaticCheckTimer().isActive());
        rig.updater->start();
        const QTimer &timer = rig.updater->automaticCheckTimer();
        QVERIFY(timer.isActive());
        QVERIFY(timer.isSingleShot());
        // Never checked: soon after the start, not at once.
        QCOMPARE(timer.interval(), int(FeedUpdater::startDelayMs));

        rig.updater->checkInBackground();
        QVERIFY(!timer.isActive());
        rig.fetcher.respond(feed("1.1.0"));
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), int(FeedUpdater::checkIntervalMs));

        rig.updater->setAutomaticallyChecksForUpdates(false);
        QVERIFY(!timer.isActive());
    }

    void theNextCheckIsADayAfterTheLast()
    {
        Rig rig;
        const qint64 hour = 60 * 60 * 1000;
        rig.store.setValue(FeedUpdater::lastCheckKey, QDateTime::currentMSecsSinceEpoch() - 5 * hour);
        rig.updater->setAutomaticallyChecksForUpdates(true);
        rig.updater->start();
        const int interval = rig.updater->automaticCheckTimer().interval();
        QVERIFY2(interval <= 19 * hour && interval > 19 * hour - 60000, qPrintable(QString::number(interval)));
    }

    // In the background only a newer version speaks up.
    void automaticCheckOutcomes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("alerts");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("newer") << feed("2.0") << QString() << 1 << QStringList{};
        QTest::newRow("up to date") << feed("1.1.0") << QString() << 0 << QStringList{};
        QTest::newRow("network error") << QByteArray() << QStringLiteral("Connection refused") << 0
                                       << QStringList{QStringLiteral("automatic update check failed: Connection refused")};
        QTest::newRow("bad feed") << QByteArray("[]") << QString() << 0
                                  << QStringList{QStringLiteral("automatic update check failed: the feed is not a JSON object")};
    }

    void automaticCheckOutcomes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(int, alerts);
        QFETCH(QStringList, lines);
        Rig rig;
        rig.updater->setAutomaticallyChecksForUpdates(true);
        rig.updater->start();
        LineCapture captured;
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        rig.updater->checkInBackground();
        rig.fetcher.respond(body, error);
        QCOMPARE(rig.alerts.shownAlerts().size(), alerts);
        QCOMPARE(captured.lines(), lines);
        QVERIFY(rig.store.value(FeedUpdater::lastCheckKey)->toLongLong() >= before);
        QVERIFY(rig.updater->automaticCheckTimer().isActive());
    }

    // With automatic downloads on, a background check that finds a newer version opens its
    // page without asking; a check the user started still asks; nothing else opens anything.
    void automaticDownloadsOpenThePage_data()
    {
        QTest::addColumn<bool>("downloads");
        QTest::addColumn<bool>("userStarted");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("alerts");
        QTest::addColumn<int>("opened");
        QTest::newRow("on, background, newer") << true << false << feed("2.0") << 0 << 1;
        QTest::newRow("on, background, current") << true << false << feed("1.1.0") << 0 << 0;
        QTest::newRow("on, user, newer") << true << true << feed("2.0") << 1 << 0;
        QTest::newRow("off, background, newer") << false << false << feed("2.0") << 1 << 0;
    }

    void automaticDownloadsOpenThePage()
    {
        QFETCH(bool, downloads);
        QFETCH(bool, userStarted);
        QFETCH(QByteArray, body);
        QFETCH(int, alerts);
        QFETCH(int, opened);
        Rig rig;
        rig.alerts.scriptResponse(AlertPresenter::firstButtonResponse + 1); // "Later"
        rig.updater->setAutomaticallyDownloadsUpdates(downloads);
        if (userStarted)
            rig.updater->checkForUpdates();
        else
            rig.updater->checkInBackground();
        rig.fetcher.respond(body);
        QCOMPARE(rig.alerts.shownAlerts().size(), alerts);
        QCOMPARE(rig.workspace.openedUrls().size(), opened);
        if (opened)
            QCOMPARE(rig.workspace.openedUrls().first(), QUrl(QStringLiteral("https://example.org/quobble/download")));
    }

    void parsesTheFeed()
    {
        QString error;
        const auto parsed = FeedUpdater::parseFeed(feed("1.10.2", "https://example.org/get?v=1.10.2"), &error);
        QVERIFY(parsed);
        QCOMPARE(parsed->version, QVersionNumber(1, 10, 2));
        QCOMPARE(parsed->page, QUrl(QStringLiteral("https://example.org/get?v=1.10.2")));
        QVERIFY(parsed->version > QVersionNumber(1, 9, 9));
    }
};

QTEST_GUILESS_MAIN(TestFeedUpdater)
#include "tst_feedupdater.moc"
