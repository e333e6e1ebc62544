/*
 * Turns the build's QUOBBLE_ macros into a version string, a feed URL and two web addresses at
 * each call.
 */
#include "app/buildsettings.h"

namespace BuildSettings {

QString version()
{
    return QStringLiteral(QUOBBLE_VERSION);
}

QUrl updateFeedUrl()
{
    return QUrl(QStringLiteral(QUOBBLE_UPDATE_FEED_URL));
}

QString websiteAddress()
{
    return QStringLiteral(QUOBBLE_WEBSITE_URL);
}

QString privacyAddress()
{
    return QStringLiteral(QUOBBLE_PRIVACY_URL);
}

} // namespace BuildSettings
