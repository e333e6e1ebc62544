#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

class QObject;

// Reads the update feed: one small document over HTTPS.
class UpdateFeedFetcher
{
public:
    struct Response
    {
        QByteArray body;
        QString error; // empty when the body is the whole document
    };
    using Done = std::function<void(const Response &response)>;

    virtual ~UpdateFeedFetcher() = default;

    // Calls done once, on a later turn of the main loop, unless context is
    // destroyed first (which abandons the request).
    virtual void fetch(const QUrl &url, QObject *context, Done done) = 0;
};
