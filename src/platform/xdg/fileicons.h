#pragma once

#include <QIcon>
#include <QString>

// The icon of a file as the desktop shows it, what every Workspace answers for
// iconForFile. An application's .desktop file gives its Icon key: an absolute
// path, or a name looked up in the icon theme and then in the pixmaps folders
// of the XDG data directories. A folder is "folder"; any other file takes the
// icon of its MIME type. Whatever is missing falls back on a generic
// application icon bundled with the program, so the result is never null.
class FileIcons
{
public:
    static QIcon iconForFile(const QString &path);
    static QIcon iconForName(const QString &iconKey);
    static QIcon genericIcon();

    static const QString genericIconPath;
};
