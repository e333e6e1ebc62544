#pragma once

#include "platform/workspace.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <QStringList>
#include <optional>

// One parsed [Desktop Entry] group of a .desktop file.
struct DesktopEntry
{
    QString id;          // XDG desktop-file id ("org.gnome.seahorse.Application"), or the base name outside the XDG folders
    QString filePath;    // absolute path of the .desktop file
    QString type;        // "Application", "Link", ...
    QString name;        // localised: Name[ll_CC], then Name[ll], then Name; empty when missing
    QString exec;
    QString startupWMClass;
    QString icon;
    bool hidden = false;
    bool noDisplay = false;
    QHash<QString, QString> values; // every key of the group as written ("Name[de]" too), escapes resolved
};

// Desktop entries of the XDG application folders ($XDG_DATA_HOME/applications,
// then each $XDG_DATA_DIRS/applications; the first folder that has an id wins).
// A small parser of our own: QSettings mangles ';' lists, escapes and locale keys.
// Lookups over all entries go through DesktopEntryIndex, which scans once.
class DesktopEntries
{
public:
    // Parses a file; none when it is unreadable or has no [Desktop Entry] group.
    static std::optional<DesktopEntry> parseFile(const QString &path);
    // Parses the text of a .desktop file; the id is derived from filePath.
    static std::optional<DesktopEntry> parse(const QByteArray &contents, const QString &filePath);

    // The arguments of an Exec value (string escapes already resolved):
    // quoting undone, field codes dropped, "%%" read as '%'.
    static QStringList execArguments(const QString &exec);

    static QStringList applicationDirs();

    // Every entry that claims its id (a Hidden one too: it masks the same id further
    // down), folder by folder, in id order. Their `values` keep the untranslated keys
    // and those of the user's locale. The subfolders walked go to `subfolders`.
    static QList<DesktopEntry> scan(QStringList *subfolders = nullptr);
    static bool isApplication(const DesktopEntry &entry); // Type=Application, not Hidden
    // The application entries of a fresh scan; what stays up goes through the index.
    static QList<DesktopEntry> all();
    // The program an Exec line starts, as a base name: "env" and its VAR=value
    // settings skipped, quoting resolved, field codes (%U, %f...) ignored.
    static QString execProgramName(const QString &exec);

    // The application entry of an id, read from its one file (no scan).
    static std::optional<DesktopEntry> byId(const QString &id);

    // What every Workspace answers for bundleAt: the application entry at a
    // file URL (a readable .desktop file, Type=Application, not Hidden).
    static std::optional<ApplicationBundle> bundleForUrl(const QUrl &url);
    // What every Workspace answers for urlForApplication: the file URL of the
    // application entry with that id, none when not installed.
    static std::optional<QUrl> urlForId(const QString &id);
};
