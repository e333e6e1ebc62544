/*
 * Turns launch at login on and off by writing, hiding or deleting a per-user XDG autostart entry.
 * It reports the state by reading the user entry, and reads the system entries only when no user
 * entry exists. setEnabled compares the wanted state with isEnabled and picks one of three steps:
 * write an enabled entry, remove the user entry, or write a hidden one. It then logs any failure
 * and emits the state read back from disk. Paths are rebuilt from the environment on each call.
 */
#include "platform/xdg/autostartloginitem.h"

#include "platform/xdg/desktopentries.h"
#include "platform/xdg/desktopentrywriter.h"
#include "vocabulary/diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Relative paths in the XDG variables are invalid and are ignored.
QString configHome()
{
    // An empty or relative XDG_CONFIG_HOME falls back to ~/.config.
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return home;
    return QDir::homePath() + QStringLiteral("/.config");
}

QStringList configDirs()
{
    QStringList dirs;
    // Example "/etc/xdg:rel::/opt/xdg": split drops the empty piece and the check drops "rel",
    // leaving /etc/xdg and /opt/xdg.
    for (const QString &dir : qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            dirs.append(dir);
    }
    if (dirs.isEmpty())
        dirs.append(QStringLiteral("/etc/xdg"));
    return dirs;
}

// An entry starts the program unless it is hidden or switched off the GNOME way.
// One that cannot be read starts nothing.
bool startsAtLogin(const QString &path)
{
    const std::optional<DesktopEntry> entry = DesktopEntries::parseFile(path);
    if (!entry)
        return false;
    const QString enabled = entry->values.value(QStringLiteral("X-GNOME-Autostart-enabled")).trimmed();
    // " False " switches the entry off after trimming; any other value, or no key at all, leaves
    // it on.
    return !entry->hidden && enabled.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

QString describeFileError(const QString &what, const QString &path, const QString &error)
{
    return QStringLiteral("could not %1 %2: %3").arg(what, path, error);
}

} // namespace

AutostartLoginItem::AutostartLoginItem(QString desktopFileName, QString programPath, QObject *parent)
    : LoginItem(parent)
    , m_desktopFileName(std::move(desktopFileName))
    , m_programPath(std::move(programPath))
{
}

QString AutostartLoginItem::defaultProgramPath()
{
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    if (!appImage.isEmpty() && QDir::isAbsolutePath(appImage))
        return appImage;
    return QCoreApplication::applicationFilePath();
}

QString AutostartLoginItem::fileName() const
{
    return m_desktopFileName + QStringLiteral(".desktop");
}

QString AutostartLoginItem::userEntryPath() const
{
    return configHome() + QStringLiteral("/autostart/") + fileName();
}

QString AutostartLoginItem::systemEntryPath() const
{
    for (const QString &dir : configDirs()) {
        const QString path = dir + QStringLiteral("/autostart/") + fileName();
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool AutostartLoginItem::isEnabled() const
{
    const QString user = userEntryPath();
    // Existence, not readability, decides: an unreadable user entry reports disabled even when a
    // system entry would start the program.
    if (QFileInfo::exists(user))
        return startsAtLogin(user);
    const QString system = systemEntryPath();
    return !system.isEmpty() && startsAtLogin(system);
}

QByteArray AutostartLoginItem::entryText(bool hidden) const
{
    if (!hidden)
        return DesktopEntryWriter::autostartEntry(m_programPath);
    // Hidden=true in the entry group makes the entry count as absent, shadowing the system's.
    QByteArray text = DesktopEntryWriter::render(DesktopEntryWriter::bundledTemplate(), m_programPath, false);
    const QByteArray group("[Desktop Entry]\n");
    const qsizetype at = text.indexOf(group);
    if (at < 0)
        return {};
    // Inserted directly after the group header line, so the key belongs to [Desktop Entry]; text
    // without that header becomes empty and writeUserEntry fails.
    text.insert(at + group.size(), "Hidden=true\n");
    return text;
}

Status AutostartLoginItem::writeUserEntry(bool hidden) const
{
    const QString path = userEntryPath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return Status::failure(describeFileError(QStringLiteral("create"), folder, QStringLiteral("not a folder or not writable")));
    const QByteArray text = entryText(hidden);
    if (text.isEmpty())
        return Status::failure(QStringLiteral("the program's desktop entry is missing"));
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier entry in
    // place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(describeFileError(QStringLiteral("write"), path, file.errorString()));
    file.write(text);
    if (!file.commit())
        return Status::failure(describeFileError(QStringLiteral("write"), path, file.errorString()));
    return Status();
}

Status AutostartLoginItem::removeUserEntry() const
{
    const QString path = userEntryPath();
    QFile file(path);
    if (!file.remove())
        return Status::failure(describeFileError(QStringLiteral("delete"), path, file.errorString()));
    return Status();
}

Status AutostartLoginItem::setEnabled(bool enabled)
{
    // Already in the wanted state: nothing is written and no changed signal is emitted.
    if (isEnabled() == enabled)
        return Status();

    Status done;
    if (enabled) {
        // No entry, a hidden user entry, or a hidden system entry: our own enabled entry wins.
        done = writeUserEntry(false);
    } else if (QFileInfo::exists(userEntryPath()) && systemEntryPath().isEmpty()) {
        // Reached only when a user entry exists and no system entry has that name, so deleting
        // leaves nothing that starts the program.
        done = removeUserEntry();
    } else {
        // Deleting would leave the system entry starting the program.
        done = writeUserEntry(true);
    }

    // A failure is logged and still returned; the signal below fires whether or not the step
    // worked.
    if (!done)
        diagnostics::line(QStringLiteral("LoginItem: ") + done.error());
    // The true state either way, so a switch that asked for the impossible snaps back.
    emit changed(isEnabled());
    return done;
}
