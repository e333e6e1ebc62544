/*
 * Installs the fixture desktop entries into a temporary XDG data tree and points this process's
 * XDG_DATA_HOME and XDG_DATA_DIRS at it, restoring both on destruction. The constructor records
 * the previous values before anything can fail, so the destructor restores them correctly even
 * after a partial setup. ok() becomes true, and the environment changes, only after every entry is
 * written.
 */
#include "xdgapplicationfixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

XdgApplicationFixtures::XdgApplicationFixtures()
{
    // Whether each variable was set is kept apart from its value, because an unset variable and
    // one set to empty must be restored differently.
    m_hadHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    m_hadDirs = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
    m_previousHome = qgetenv("XDG_DATA_HOME");
    m_previousDirs = qgetenv("XDG_DATA_DIRS");
    if (!m_temp.isValid())
        return;
    const QString home = m_temp.filePath(QStringLiteral("home data"));
    const QString dirs = m_temp.filePath(QStringLiteral("data dirs"));
    m_applications = dirs + QStringLiteral("/applications");
    if (!QDir().mkpath(home) || !QDir().mkpath(m_applications))
        return;

    // The base name of the link target of /proc/self/exe: for a binary at /a/b/tests_x11 this is
    // tests_x11, which replaces the placeholder in the .in entries.
    const QString binary = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(QLatin1Char('/'), -1);
    const QDir source(QStringLiteral(QUOBBLE_FIXTURES_DIR "/x11/applications"));
    const QStringList files = source.entryList({QStringLiteral("*.desktop"), QStringLiteral("*.desktop.in")}, QDir::Files);
    if (files.isEmpty())
        return;
    for (const QString &name : files) {
        QFile in(source.filePath(name));
        if (!in.open(QIODevice::ReadOnly))
            return;
        QByteArray contents = in.readAll();
        QString target = name;
        if (target.endsWith(QLatin1String(".in"))) {
            target.chop(3);
            contents.replace("@TEST_BINARY@", binary.toUtf8());
        }
        QFile out(m_applications + QLatin1Char('/') + target);
        if (!out.open(QIODevice::WriteOnly) || out.write(contents) != contents.size())
            return;
    }
    // The environment changes only after every entry is written, so any earlier return leaves both
    // variables as they were and ok() false.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(dirs));
    m_ok = true;
}

XdgApplicationFixtures::~XdgApplicationFixtures()
{
    if (m_hadHome)
        qputenv("XDG_DATA_HOME", m_previousHome);
    else
        qunsetenv("XDG_DATA_HOME");
    if (m_hadDirs)
        qputenv("XDG_DATA_DIRS", m_previousDirs);
    else
        qunsetenv("XDG_DATA_DIRS");
}

// Builds the path whether or not such an entry was installed: entryPath("foo") gives the
// applications folder plus /foo.desktop.
QString XdgApplicationFixtures::entryPath(const QString &id) const
{
    return m_applications + QLatin1Char('/') + id + QStringLiteral(".desktop");
}
