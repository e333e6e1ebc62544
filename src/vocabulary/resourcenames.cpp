/*
 * Builds resource paths and file names from the name constants by adding a fixed prefix and
 * extension.
 */
#include "vocabulary/resourcenames.h"

#include <QDir>

namespace ResourceNames {

QString imagePath(QLatin1StringView name)
{
    // imagePath(AppIcon) gives ":/images/AppIcon.svg".
    return QStringLiteral(":/images/") + name + QStringLiteral(".svg");
}

QString symbolPath(QLatin1StringView name)
{
    return QStringLiteral(":/images/symbols/") + name + QStringLiteral(".svg");
}

QString soundPath(QLatin1StringView name)
{
    return QStringLiteral(":/sounds/") + name + QStringLiteral(".wav");
}

QString videoFileName(QLatin1StringView name)
{
    // Only a file name, with no folder: Video::launch gives "launch_quobble.mp4".
    return QString(name) + u'.' + videoExtension;
}

QString acknowledgementsFileName()
{
    return QString(acknowledgements) + u'.' + acknowledgementsExtension;
}

QString sharedDataDirectory(const QString &executableDirectory)
{
    // cleanPath folds the "..", so "/usr/bin" gives "/usr/share/quobble".
    return QDir::cleanPath(executableDirectory + QStringLiteral("/../share/quobble"));
}

} // namespace ResourceNames
