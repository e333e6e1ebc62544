/*
 * Fetches the update feed with one GET through a QNetworkAccessManager and reports a body or an
 * error to a callback queued on a context object. Handlers on the reply check each redirect for
 * https and enforce the size limit. They share a State holding the body read so far and the first
 * reason this side gave up. The finished handler turns that state into one Response. Destroying
 * the context aborts the reply, and nothing is delivered.
 */
#include "platform/qt/networkfeedfetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace {

bool isHttps(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

void deliver(QObject *context, const UpdateFeedFetcher::Done &done, UpdateFeedFetcher::Response response)
{
    // Queued, so done never runs inside fetch() or inside a reply handler, even for an address
    // rejected at once.
    QMetaObject::invokeMethod(context, [done, response] { done(response); }, Qt::QueuedConnection);
}

} // namespace

NetworkFeedFetcher::NetworkFeedFetcher(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_network(network ? network : new QNetworkAccessManager(this))
{
}

NetworkFeedFetcher::~NetworkFeedFetcher() = default;

void NetworkFeedFetcher::fetch(const QUrl &url, QObject *context, Done done)
{
    if (!isHttps(url)) {
        deliver(context, done, {{}, QStringLiteral("the feed address is not an https URL")});
        return;
    }
    QNetworkRequest request(url);
    // Each redirect waits for the redirected handler to emit redirectAllowed, so every hop is
    // checked for https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    request.setTransferTimeout(timeoutMs);
    // Skips any cache so a stale feed is never served.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quobble"));
    QNetworkReply *reply = m_network->get(request);

    struct State
    {
        QByteArray body;
        QString error; // set when this side gave up
    };
    auto state = std::make_shared<State>();
    const QPointer<QObject> receiver(context);
    // Keeps only the first reason: abort() makes the reply report its own error, and finished
    // prefers state->error over it.
    const auto giveUp = [reply, state](const QString &error) {
        if (state->error.isEmpty())
            state->error = error;
        reply->abort();
    };
    // The request goes with its context.
    connect(context, &QObject::destroyed, reply, [reply] {
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    });
    connect(reply, &QNetworkReply::redirected, reply, [reply, giveUp](const QUrl &target) {
        if (isHttps(target))
            emit reply->redirectAllowed();
        else
            giveUp(QStringLiteral("the feed redirects to an address that is not https"));
    });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, giveUp] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the limit aborts before the body arrives; without that header,
        // readyRead enforces the limit.
        if (length.isValid() && length.toLongLong() > maxBytes)
            giveUp(QStringLiteral("the feed is larger than %1 bytes").arg(maxBytes));
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, state, giveUp] {
        // Reads at most one byte past the limit, just enough to notice it. Example: with 65000
        // bytes held, up to 537 more are read.
        state->body += reply->read(maxBytes + 1 - state->body.size());
        if (state->body.size() > maxBytes)
            giveUp(QStringLiteral("the feed is larger than %1 bytes").arg(maxBytes));
    });
    connect(reply, &QNetworkReply::finished, reply, [reply, state, receiver, done] {
        // The reply is deleted in every case; a context already gone gets no answer.
        reply->deleteLater();
        if (!receiver)
            return;
        Response response;
        // Gives 0 when no HTTP status came back, which is reported as a bad status.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!state->error.isEmpty())
            response.error = state->error;
        else if (reply->error() != QNetworkReply::NoError)
            response.error = reply->errorString();
        else if (status != 200)
            response.error = QStringLiteral("the feed answered with HTTP status %1").arg(status);
        else
            response.body = state->body + reply->readAll().left(maxBytes + 1 - state->body.size());
        // The final read in finished can also bring the extra byte past the limit.
        if (response.error.isEmpty() && response.body.size() > maxBytes)
            response = {{}, QStringLiteral("the feed is larger than %1 bytes").arg(maxBytes)};
        deliver(receiver, done, response);
    });
}
