#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// A private XDG config tree for one test: XDG_CONFIG_HOME and XDG_CONFIG_DIRS
// (two system folders) point into a temporary folder while the object lives.
class TemporaryXdgConfig
{
public:
    TemporaryXdgConfig()
        : m_previousHome(qgetenv("XDG_CONFIG_HOME"))
        , m_previousDirs(qgetenv("XDG_CONFIG_DIRS"))
        , m_hadHome(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
        , m_hadDirs(qEnvironmentVariableIsSet("XDG_CONFIG_DIRS"))
    {
        setHome(m_dir.filePath(QStringLiteral("home")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(systemDir(0) + u':' + systemDir(1)));
    }
    ~TemporaryXdgConfig()
    {
        restore("XDG_CONFIG_HOME", m_hadHome, m_previousHome);
        restore("XDG_CONFIG_DIRS", m_hadDirs, m_previousDirs);
    }
    TemporaryXdgConfig(const TemporaryXdgConfig &) = delete;
    TemporaryXdgConfig &operator=(const TemporaryXdgConfig &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    // The user's folder; the tests point it elsewhere (at a file, say) to make writes fail.
    void setHome(const QString &home) { qputenv("XDG_CONFIG_HOME", QFile::encodeName(home)); }
    QString systemDir(int index) const { return m_dir.filePath(QStringLiteral("system%1").arg(index)); }

private:
    static void restore(const char *name, bool had, const QByteArray &value)
    {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

    QTemporaryDir m_dir;
    QByteArray m_previousHome;
    QByteArray m_previousDirs;
    bool m_hadHome;
    bool m_hadDirs;
};
