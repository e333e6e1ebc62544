#pragma once

#include "support/scopedenvironment.h"

#include <QFile>
#include <QTemporaryDir>

// A private XDG config tree for one test: XDG_CONFIG_HOME and XDG_CONFIG_DIRS
// (two system folders) point into a temporary folder while the object lives.
class TemporaryXdgConfig
{
public:
    TemporaryXdgConfig()
    {
        setHome(m_dir.filePath(QStringLiteral("home")));
        m_environment.set("XDG_CONFIG_DIRS", QFile::encodeName(systemDir(0) + u':' + systemDir(1)));
    }

    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    // The user's folder; the tests point it elsewhere (at a file, say) to make writes fail.
    void setHome(const QString &home) { m_environment.set("XDG_CONFIG_HOME", QFile::encodeName(home)); }
    QString systemDir(int index) const { return m_dir.filePath(QStringLiteral("system%1").arg(index)); }

private:
    QTemporaryDir m_dir;
    ScopedEnvironment m_environment;
};
