/*
 * Drives NetworkFeedFetcher against a fake QNetworkAccessManager whose replies play a Script one
 * event-loop turn at a time. Each case checks how the fetcher handles plain https, redirects,
 * announced or streamed sizes, HTTP errors and a requester that goes away. ScriptedNetwork records
 * every request and keeps a guarded pointer to the last reply. ScriptedReply first offers any
 * redirect and then its metadata, delivers one chunk per turn, and then finishes. The fetch helper
 * stores the callback's response in an Outcome, and every test waits on Outcome.delivered.
 */
#include "platform/qt/networkfeedfetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <optional>

namespace {

// What the scripted server answers.
struct Script
{
    // Set as the reply's HTTP status; 400 or above also makes the reply end with
    // ContentNotFoundError once its chunks run out.
    int status = 200;
    QList<QByteArray> chunks;
    // Left empty, no Content-Length header is set, as for a streamed body.
    std::optional<qint64> contentLength;
    // A default, invalid URL means no redirect is offered.
    QUrl redirectTo;
};

// A reply played from a script on later turns of the loop, as a network reply arrives.
class ScriptedReply : public QNetworkReply
{
    Q_OBJECT
public:
    ScriptedReply(const QNetworkRequest &request, const Script &script, QObject *parent)
        : QNetworkReply(parent), m_script(script)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly);
        connect(this, &QNetworkReply::redirectAllowed, this, [this] { redirectWasAllowed = true; });
        // The first step runs on a zero-delay timer, so every signal comes after createRequest has
        // returned and listeners have connected to the reply.
        QTimer::singleShot(0, this, &ScriptedReply::step);
    }

    // Marks the reply aborted for the size test to check, and finishes it with a cancel error.
    // end() keeps finished() from being emitted twice.
    void abort() override
    {
        aborted = true;
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        end();
    }
    // Counts bytes still held in m_buffer, so a reader that checks bytesAvailable before reading
    // sees the delivered chunk.
    qint64 bytesAvailable() const override { return m_buffer.size() + QNetworkReply::bytesAvailable(); }
    bool isSequential() const override { return true; }

    bool aborted = false;
    bool redirectWasAllowed = false;

protected:
    // Copies from the front of m_buffer and drops what was copied; with nothing buffered it
    // returns 0.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, qint64(m_buffer.size()));
        memcpy(data, m_buffer.constData(), size_t(n));
        m_buffer.remove(0, n);
        return n;
    }

private:
    void step()
    {
        if (m_ended)
            return;
        // Stage 0 sends the headers, after any redirect. Each later stage delivers one chunk, and
        // the stage after the last chunk ends the reply.
        switch (m_stage++) {
        case 0:
            if (m_script.redirectTo.isValid()) {
                emit redirected(m_script.redirectTo);
                // A listener allows the redirect by emitting redirectAllowed, which sets the flag
                // through the constructor's connection, or stops it with abort(), which sets
                // m_ended. With neither, no further step is scheduled and the reply stays open.
                if (!m_ended && !redirectWasAllowed)
                    return; // waits for an answer that never comes
            }
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_script.status);
            if (m_script.contentLength)
                setHeader(QNetworkRequest::ContentLengthHeader, *m_script.contentLength);
            emit metaDataChanged();
            break;
        default:
            if (m_script.chunks.isEmpty()) {
                if (m_script.status >= 400)
                    setError(ContentNotFoundError, QStringLiteral("Not found"));
                end();
                return;
            }
            // One chunk per turn: twenty 16 KiB blocks arrive as twenty readyRead signals, so the
            // fetcher can stop part-way.
            m_buffer += m_script.chunks.takeFirst();
            emit readyRead();
            break;
        }
        QTimer::singleShot(0, this, &ScriptedReply::step);
    }

    // Both abort() and the normal end call this, and the flag emits finished() once.
    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        setFinished(true);
        emit finished();
    }

    Script m_script;
    QByteArray m_buffer;
    int m_stage = 0;
    bool m_ended = false;
};

class ScriptedNetwork : public QNetworkAccessManager
{
public:
    Script script;
    QList<QNetworkRequest> requests;
    QPointer<ScriptedReply> lastReply;

protected:
    // Each request gets a fresh reply built from the current script. The reply is parented to the
    // manager, so it is freed with it.
    QNetworkReply *createRequest(Operation, const QNetworkRequest &request, QIODevice *) override
    {
        requests.append(request);
        auto *reply = new ScriptedReply(request, script, this);
        lastReply = reply;
        return reply;
    }
};

struct Outcome
{
    bool delivered = false;
    UpdateFeedFetcher::Response response;
};

const QUrl feedUrl(QStringLiteral("https://updates.example.org/feed.json"));

} // namespace

class TestNetworkFeedFetcher : public QObject
{
    Q_OBJECT

private:
    // The context defaults to the test object. The check after the call also covers refusals made
    // before any request is sent.
    void fetch(NetworkFeedFetcher &fetcher, const QUrl &url, Outcome &outcome, QObject *context = nullptr)
    {
        fetcher.fetch(url, context ? context : this, [&outcome](const UpdateFeedFetcher::Response &response) {
            outcome.delivered = true;
            outcome.response = response;
        });
        QVERIFY(!outcome.delivered); // never inside the call
    }

private slots:
    void aSmallFeedArrives()
    {
        ScriptedNetwork network;
        network.script.chunks = {"{\"version\": ", "\"1.2\"}"};
        NetworkFeedFetcher fetcher(&network);
        Outcome outcome;
        fetch(fetcher, feedUrl, outcome);
        QTRY_VERIFY(outcome.delivered);
        QCOMPARE(outcome.response.error, QString());
        QCOMPARE(outcome.response.body, QByteArray("{\"version\": \"1.2\"}"));

        const QNetworkRequest &request = network.requests.at(0);
        QCOMPARE(request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::UserVerifiedRedirectPolicy));
        // The request must carry the fetcher's own timeout and redirect limit, with user-verified
        // redirects, so every redirect passes through the redirected signal.
        QCOMPARE(request.transferTimeout(), NetworkFeedFetcher::timeoutMs);
        QCOMPARE(request.maximumRedirectsAllowed(), NetworkFeedFetcher::maxRedirects);
    }

    void onlyHttpsIsAsked()
    {
        ScriptedNetwork network;
        NetworkFeedFetcher fetcher(&network);
        Outcome outcome;
        fetch(fetcher, QUrl(QStringLiteral("http://updates.example.org/feed.json")), outcome);
        QTRY_VERIFY(outcome.delivered);
        QCOMPARE(outcome.response.error, QStringLiteral("the feed address is not an https URL"));
        // The refusal comes through the callback with no request made at all.
        QVERIFY(network.requests.isEmpty());
    }

    void redirectsStayOnHttps_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("followed");
        QTest::newRow("to https") << "https://mirror.example.org/feed.json" << true;
        QTest::newRow("to http") << "http://mirror.example.org/feed.json" << false;
        QTest::newRow("to a file") << "file:///etc/passwd" << false;
    }

    void redirectsStayOnHttps()
    {
        QFETCH(QString, target);
        QFETCH(bool, followed);
        ScriptedNetwork network;
        network.script.redirectTo = QUrl(target);
        network.script.chunks = {"{}"};
        NetworkFeedFetcher fetcher(&network);
        Outcome outcome;
        fetch(fetcher, feedUrl, outcome);
        QTRY_VERIFY(outcome.delivered);
        // An empty error means the redirect was allowed and the body behind it was read.
        QCOMPARE(outcome.response.error.isEmpty(), followed);
        if (!followed) {
            QCOMPARE(outcome.response.error, QStringLiteral("the feed redirects to an address that is not https"));
            QVERIFY(outcome.response.body.isEmpty());
        }
    }

    // A feed is a few hundred bytes; anything past the cap is not read on.
    void aLargeResponseIsCutOff_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<qint64>("announced");
        const QByteArray block(16 * 1024, 'x');
        // The first two rows send twenty 16 KiB blocks (327680 bytes), streamed with no length, or
        // announced up front in Content-Length. The last row is a single chunk one byte over
        // maxBytes.
        QTest::newRow("streamed past the cap") << QList<QByteArray>(20, block) << qint64(-1);
        QTest::newRow("announced past the cap") << QList<QByteArray>(20, block) << qint64(20 * block.size());
        QTest::newRow("one byte over") << QList<QByteArray>{QByteArray(NetworkFeedFetcher::maxBytes + 1, 'y')}
                                       << qint64(-1);
    }

    void aLargeResponseIsCutOff()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(qint64, announced);
        ScriptedNetwork network;
        network.script.chunks = chunks;
        if (announced >= 0)
            network.script.contentLength = announced;
        NetworkFeedFetcher fetcher(&network);
        Outcome outcome;
        fetch(fetcher, feedUrl, outcome);
        QTRY_VERIFY(outcome.delivered);
        QCOMPARE(outcome.response.error,
                 QStringLiteral("the feed is larger than %1 bytes").arg(NetworkFeedFetcher::maxBytes));
        QVERIFY(outcome.response.body.isEmpty());
        // lastReply is a QPointer and may already be gone; if the reply still exists, it must have
        // been aborted rather than read to its end.
        QVERIFY(!network.lastReply || network.lastReply->aborted);
    }

    void anHttpErrorIsAnError()
    {
        ScriptedNetwork network;
        network.script.status = 404;
        NetworkFeedFetcher fetcher(&network);
        Outcome outcome;
        fetch(fetcher, feedUrl, outcome);
        QTRY_VERIFY(outcome.delivered);
        // The error text is the reply's own error string, which ScriptedReply sets for statuses of
        // 400 and above.
        QCOMPARE(outcome.response.error, QStringLiteral("Not found"));
    }

    void aGoneRequesterHearsNothing()
    {
        ScriptedNetwork network;
        network.script.chunks = {"{}", "{}"};
        NetworkFeedFetcher fetcher(&network);
        Outcome outcome;
        auto context = std::make_unique<QObject>();
        fetch(fetcher, feedUrl, outcome, context.get());
        QPointer<ScriptedReply> reply = network.lastReply;
        QVERIFY(reply);
        // Destroying the context while the reply is in flight must lead to the reply's deletion.
        // The callback must stay silent even after another 20 ms of event processing.
        context.reset();
        QTRY_VERIFY(!reply);
        QTest::qWait(20);
        QVERIFY(!outcome.delivered);
    }
};

QTEST_GUILESS_MAIN(TestNetworkFeedFetcher)
#include "tst_networkfeedfetcher.moc"
