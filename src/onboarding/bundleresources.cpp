/*
 * Resolves a resource name to a readable file by trying an ordered list of folders.
 * standardFolders builds the default list, and path searches it, so the first folder that has the
 * file wins.
 */
#include "onboarding/bundleresources.h"

#include "vocabulary/resourcenames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

BundleResources::BundleResources(QStringList folders)
    : m_folders(std::move(folders))
{
}

QStringList BundleResources::standardFolders()
{
    QStringList folders{ResourceNames::sharedDataDirectory(QCoreApplication::applicationDirPath())};
    // Repeats are skipped, so a folder that is both the shared data folder and an application data
    // location is searched once and keeps its earlier place.
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::AppDataLocation)) {
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

std::optional<QString> BundleResources::path(QStringView name, QStringView extension) const
{
    if (name.isEmpty())
        return std::nullopt;
    const QString fileName = name.toString() + u'.' + extension.toString();
    for (const QString &folder : m_folders) {
        // An empty QDir path means the current directory, so an empty entry is skipped rather than
        // searched.
        if (folder.isEmpty())
            continue;
        const QFileInfo file(QDir(folder).filePath(fileName));
        if (file.isFile() && file.isReadable())
            return file.absoluteFilePath();
    }
    return std::nullopt;
}
