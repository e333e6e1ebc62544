/*
 * Finds the icon shown for a file or an Icon key, trying in turn an absolute file path, the icon
 * theme and the pixmaps folders, and for other files the MIME type's icons. Every path that finds
 * nothing ends in the bundled generic icon, so callers never get a null icon. iconForFile sends a
 * .desktop file through iconForName with the entry's Icon key.
 */
#include "platform/xdg/fileicons.h"

#include "platform/xdg/desktopentries.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

const QString FileIcons::genericIconPath = QStringLiteral(":/ui/genericapplication.svg");

namespace {

QIcon fromFile(const QString &path)
{
    // A missing path or a folder gives a null icon, which iconForName turns into the generic one.
    return QFileInfo(path).isFile() ? QIcon(path) : QIcon();
}

// Icons outside any theme, as older programs install them.
QIcon fromPixmaps(const QString &name)
{
    // Data directories are tried in QStandardPaths order, and within each .svg, then .png, then
    // .xpm; the first existing file wins.
    for (const QString &dataDir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        for (const char *suffix : {".svg", ".png", ".xpm"}) {
            const QString candidate = dataDir + QStringLiteral("/pixmaps/") + name + QLatin1String(suffix);
            if (QFileInfo(candidate).isFile())
                return QIcon(candidate);
        }
    }
    return {};
}

} // namespace

QIcon FileIcons::genericIcon()
{
    // Built once on first use and returned from then on.
    static const QIcon generic(genericIconPath);
    return generic;
}

QIcon FileIcons::iconForName(const QString &iconKey)
{
    QIcon icon;
    if (QDir::isAbsolutePath(iconKey)) {
        icon = fromFile(iconKey);
    } else if (!iconKey.isEmpty()) {
        // "Icon=foo.png" is a common mistake for the name "foo".
        QString name = iconKey;
        // Checked in this order, so "foo.png" is looked up as "foo".
        for (const char *extension : {".png", ".svg", ".xpm"}) {
            if (name.endsWith(QLatin1String(extension)))
                name.chop(int(qstrlen(extension)));
        }
        icon = QIcon::fromTheme(name);
        if (icon.isNull())
            icon = fromPixmaps(name);
    }
    return icon.isNull() ? genericIcon() : icon;
}

QIcon FileIcons::iconForFile(const QString &path)
{
    const QFileInfo info(path);
    // An empty or missing path gets the generic icon without a MIME lookup.
    if (path.isEmpty() || !info.exists())
        return genericIcon();
    if (info.isDir()) {
        const QIcon folder = QIcon::fromTheme(QStringLiteral("folder"));
        return folder.isNull() ? genericIcon() : folder;
    }
    // A .desktop file shows its application's icon, not a file-type icon; an entry that cannot be
    // parsed gets the generic one.
    if (path.endsWith(QLatin1String(".desktop"))) {
        if (const std::optional<DesktopEntry> entry = DesktopEntries::parseFile(path))
            return iconForName(entry->icon);
        return genericIcon();
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    // The type's own icon is tried before its generic family icon; if the theme has neither, the
    // generic application icon is used.
    for (const QString &name : {type.iconName(), type.genericIconName()}) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    return genericIcon();
}
