#pragma once

#include "platform/qt/updatefeedfetcher.h"

#include <QObject>

class QNetworkAccessManager;

// The update feed through QtNetwork. Only https is spoken, redirects included;
// a response larger than maxBytes is cut off as an error, and a transfer that
// stalls for timeoutMs ends as one.
class NetworkFeedFetcher : public QObject, public UpdateFeedFetcher
{
    Q_OBJECT
public:
    static constexpr qint64 maxBytes = 64 * 1024;
    static constexpr int timeoutMs = 30000;
    static constexpr int maxRedirects = 5;

    // Requests go through network (tests give their own); by default one of its own.
    explicit NetworkFeedFetcher(QNetworkAccessManager *network = nullptr, QObject *parent = nullptr);
    ~NetworkFeedFetcher() override;

    void fetch(const QUrl &url, QObject *context, Done done) override;

private:
    QNetworkAccessManager *m_network;
};
