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

} // namespace BuildSettings
